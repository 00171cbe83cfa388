/* SPDX-License-Identifier: GPL-2.0-or-later */
#include <QString>

#include <gtest/gtest.h>

#include "dock/paths.hpp"
#include "dock/widgets/TrackDelegate.hpp"
#include "media/tags.hpp"

using namespace reelhouse;

// The texts come from the module's locale, which is not loaded for these.
extern "C" const char *obs_module_text(const char *key)
{
	return key;
}

TEST(Text, PathsNameFilesAndLabels)
{
	const struct {
		const char *path, *local, *label, *title;
	} rows[] = {
		{"/m/a b.mp3", "/m/a b.mp3", "a b.mp3", "a b"},
		{"FILE:///m/a%25%20b.mp3", "/m/a% b.mp3", "a% b.mp3", "a% b"},
		{"/m/100%20.mp3", "/m/100%20.mp3", "100%20.mp3", "100%20"},
		{"/m/Dr. Who 2.5", "/m/Dr. Who 2.5", "Dr. Who 2.5", "Dr. Who 2.5"},
		{"file:#a/b", "", "file:#a/b", "file:#a/b"},
		{"relative.mp3", "relative.mp3", "relative.mp3", "relative"},
		{"/m/", "/m/", "/m/", "/m/"},
		{"http://host/live/one.m3u8?x=1", "", "one.m3u8?x=1", "one"},
		{"rtmp://me:secret@host.org/", "", "rtmp://me:secret@host.org/", "host.org"},
	};
	for (const auto &[path, local, label, title] : rows) {
		EXPECT_EQ(localFilePath(QString::fromUtf8(path)).toStdString(), local) << path;
		EXPECT_EQ(labelFor(QString::fromUtf8(path), true).toStdString(), std::string("▶\uFE0E ") + label);
		EXPECT_EQ(displayTitle(QString::fromUtf8(path), {}).toStdString(), title);
	}
	const std::pair<qint64, const char *> sizes[] = {{1023, "1023 B"}, {1023 * 1024, "1023.0 KiB"}, {-1, "—"}};
	for (const auto &[size, text] : sizes)
		EXPECT_EQ(sizeText(size).toStdString(), text);
}
