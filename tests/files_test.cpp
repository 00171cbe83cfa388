/* SPDX-License-Identifier: GPL-2.0-or-later */
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <atomic>

#include <dlfcn.h>
#include <sys/stat.h>

#include "HeldClock.hpp"
#include "SlowDisk.hpp"
#include "Story.hpp"

#include "dock/widgets/TrackDelegate.hpp"
#include "dock/widgets/TrackRow.hpp"
#include "media/PlaylistFile.hpp"
#include "media/readFile.hpp"
#include "media/tags.hpp"
#include "queue/paths.hpp"
#include "queue/text.hpp"

using namespace reelhouse;
using namespace Qt::StringLiterals;

// The texts come from the module's locale, which is not loaded for these.
extern "C" const char *obs_module_text(const char *key)
{
	return key;
}

// A text with null characters in it.
template <size_t size> static QByteArray bytes(const char (&text)[size])
{
	return {text, size - 1};
}

static std::atomic<int> textsWritten = 0;

// The module finds this one before libobs's.
void obs_source_update(obs_source_t *source, obs_data_t *settings)
{
	static const auto next = reinterpret_cast<decltype(&obs_source_update)>(dlsym(RTLD_NEXT, "obs_source_update"));
	textsWritten += obs_data_has_user_value(settings, "text");
	next(source, settings);
}

class Files : public Story {
protected:
	Files()
	{
		on("hang", [](const Words &) { SlowDisk::hang(); });
		on("answer", [](const Words &) { SlowDisk::answer(); });
	}
	// Names in the folder, whole paths and addresses.
	QString at(const QString &name) const
	{
		return name.contains(u':') || name.startsWith(u'/') || name.startsWith(u'\\')
			       ? name
			       : QDir::cleanPath(folder.filePath(name));
	}
	void pickFile(const char *command, const QString &file,
		      const std::function<void(QFileDialog *)> &meanwhile = {})
	{
		action(command)->trigger();
		QPointer<QFileDialog> dialog = frontend->dock->findChild<QFileDialog *>();
		ASSERT_TRUE(dialog);
		EXPECT_EQ(dialog->windowTitle() + u"…"_s, action(command)->text());
		EXPECT_EQ(dialog->acceptMode(),
			  command == "exportPlaylist"_ba ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
		if (meanwhile)
			meanwhile(dialog);
		dialog->selectFile(file);
		QMetaObject::invokeMethod(dialog.data(), "accept");
		EXPECT_TRUE(waitFor([&dialog] { return dialog.isNull(); }));
	}
	QList<QAction *> textEntries() const
	{
		Q_EMIT child<QMenu>("toolsMenu")->aboutToShow();
		return child<QMenu>("showCurrentTrackIn")->actions();
	}
};

TEST_F(Files, OnADiskThatHangsAreShownWhenItAnswers)
{
	const auto rows = [this] {
		QStringList shown = textsOf(SizeRole);
		for (qsizetype i = 0; i < shown.size(); i++)
			shown[i].prepend(QFileInfo(rowPaths()[i]).fileName() + u' ');
		return shown.join(u", "_s);
	};
	ASSERT_TRUE(QDir(folder.path()).mkdir(u"hangs"_s));
	const QString a = makeFile(u"hangs/a.mp3"_s, "a"), quick = path(u"quick.mp3"_s);
	makeFile(u"hangs/b.mp3"_s, "bc");
	const QStringList playlist{a, a + u".gone"_s, quick, folder.filePath(u"hangs"_s)};
	const OBSSource source = makeSource(u"S"_s, playlist), other = makeSource(u"Other"_s, {a, quick});
	SlowDisk::hang();
	show(source);
	EXPECT_EQ(rows(), u"a.mp3 -1, a.mp3.gone -1, quick.mp3 5, hangs -1"_s);
	EXPECT_FALSE(list()->item(1)->data(Qt::AccessibleDescriptionRole).isValid());
	play(1);
	EXPECT_EQ(valuesIn(settingsOf(source), "playlist"), playlist) << "until the source has stopped";
	videoTick(source);
	EXPECT_EQ(valuesIn(settingsOf(source), "playlist"), QStringList(playlist.at(1)));
	choose(other);
	EXPECT_TRUE(waitFor([&] { return rows() == u"a.mp3 -1, quick.mp3 5"_s; })) << "beside one that hangs";
	choose(source);
	list()->setCurrentRow(2);
	SlowDisk::answer();
	const QString answered = u"a.mp3 1, a.mp3.gone -3, quick.mp3 5, hangs -3"_s;
	EXPECT_TRUE(waitFor([&] { return rows() == answered; })) << "the stored queue is not expanded";
	EXPECT_EQ(list()->currentRow(), 2);
	EXPECT_TRUE(list()->item(1)->data(Qt::AccessibleDescriptionRole).isValid());
	SlowDisk::hang();
	setPlaylist(source, playlist);
	EXPECT_TRUE(waitFor([&] { return rows() == u"a.mp3 -1, a.mp3.gone -1, quick.mp3 5, hangs -1"_s; }));
	SlowDisk::answer();
	EXPECT_TRUE(waitFor([&] { return rows() == u"a.mp3 1, a.mp3.gone -3, quick.mp3 5, a.mp3 1, b.mp3 2"_s; }));
	SlowDisk::hang();
	setPlaylist(source, {a, playlist[3]});
	EXPECT_TRUE(waitFor([&] { return rows() == u"a.mp3 -1, hangs -1"_s; }));
	list()->setCurrentRow(0);
	action("remove")->trigger();
	drop({QUrl::fromLocalFile(a)});
	SlowDisk::answer();
	EXPECT_TRUE(waitFor([&] { return rows() == u"hangs -3, a.mp3 1"_s; }))
		<< "the user has changed the queue meanwhile";
	action("undoRemove")->trigger();
	EXPECT_EQ(rows(), u"a.mp3 1, hangs -3, a.mp3 1"_s);
	SlowDisk::hang();
	setPlaylist(source, {playlist[3]});
	EXPECT_TRUE(waitFor([&] { return rows() == u"hangs -1"_s; }));
	play(0);
	SlowDisk::answer();
	EXPECT_TRUE(waitFor([&] { return rows() == u"hangs -3"_s; })) << "it plays";
	EXPECT_TRUE(waitFor([&] {
		choose(source);
		choose(other);
		return rows() == u"a.mp3 1, quick.mp3 5"_s;
	})) << "a disk that has answered is waited for again";
	const QString c = path(u"hangs 1/c"_s), d = path(u"hangs 2/d"_s);
	SlowDisk::hang();
	setPlaylist(other, {c, quick});
	const qint64 start = HeldClock::nowMs();
	drop({QUrl::fromLocalFile(d)});
	EXPECT_NEAR(HeldClock::nowMs() - start, 1000, 100) << "an operation waits a second, however many disks hang";
	SlowDisk::answer();
	EXPECT_TRUE(waitFor([&] { return rows() == u"c 5, quick.mp3 5, d 5"_s; }));
	SlowDisk::hang();
	setPlaylist(other, {c, d});
	EXPECT_TRUE(waitFor([&] { return rows() == u"c -1, d -1"_s; }));
	SlowDisk::hang("hangs 1");
	EXPECT_TRUE(waitFor([&] { return rows() == u"c -1, d 5"_s; })) << "each disk by itself";
	SlowDisk::answer();
}

TEST_F(Files, ThatAreLookedForAreCounted)
{
	begin(u"hangs/A B"_s);
	paths({u"new/1"_s, u"new/2"_s, u"new/n/3"_s});
	step(u"gone B; refresh"_s);
	SlowDisk::hang();
	EXPECT_EQ(plugin.request("FindMissingFiles", json(u"{'folder': '@new/'}"_s))["success"_L1], true);
	EXPECT_TRUE(waitFor([this] {
		const auto *progress = child<QProgressDialog>("findMissingFilesProgress");
		return progress->labelText().endsWith(u"new\nFiles seen: 3"_s);
	}));
	frontend->dock->hide();
	SlowDisk::answer();
	EXPECT_TRUE(waitFor([this] { return !child<QProgressDialog>("findMissingFilesProgress"); }));
	EXPECT_FALSE(frontend->dock->findChild<QMessageBox *>()) << "it was not the user who asked";
	pickFile("findMissingFiles", at(u"new"_s));
	ASSERT_TRUE(waitFor([this] { return frontend->dock->findChild<QMessageBox *>(); }));
	EXPECT_EQ(frontend->dock->findChild<QMessageBox *>()->icon(), QMessageBox::Warning) << "one is still missing";
}

TEST_F(Files, OnManyDisksThatHangDoNotKeepTheOthersFromAnswering)
{
	const QString quick = path(u"quick"_s);
	QStringList dead, many = {quick};
	for (int i = 0; i < 20; i++)
		dead += path(u"hangs%1/a"_s.arg(i));
	for (int i = 0; i < 40; i++)
		many += path(u"hangs%1/%2"_s.arg(i % 5).arg(i));
	OBSSource source = makeSource(u"S"_s, dead), mixed = makeSource(u"M"_s, dead + QStringList{quick, quick}),
		  crowded = makeSource(u"O"_s, many);
	const auto answered = [this] {
		return textsOf(SizeRole).count(u"5"_s);
	};
	SlowDisk::hang();
	show(crowded);
	EXPECT_EQ(answered(), 1) << "beside many files of disks that hang";
	for (int again = 0; again < 2; again++) {
		SlowDisk::hang();
		for (int i = 0; i < 6; i++) {
			choose(source);
			choose(mixed);
			EXPECT_EQ(answered(), 2) << "the time " << i;
		}
		choose(crowded);
		SlowDisk::answer();
		EXPECT_TRUE(waitFor([&] { return answered() == 41; })) << answered();
	}
	SlowDisk::hang();
	choose(source);
	plugin.end();
	source = mixed = crowded = nullptr;
	endObs(); // under the looks
	SlowDisk::answer();
}

TEST_F(Files, PlaylistsAreRead)
{
	for (const QString &name : {u"a b.mp3"_s, u"50%25.mp3"_s, u"50%.mp3"_s, u"é.mp3"_s})
		makeFile(name);
	const QByteArray xspf = "<playlist xmlns='http://xspf.org/ns/0/' xml:base='sub/'><trackList>",
			 end = "</trackList></playlist>";
	// clang-format off: a line is a file
	const struct {
		const char *name;
		QByteArray content;
		const char *entries; // none: refused or empty
	} rows[] = {
		{"lines.m3u", "#EXTM3U\r\n#EXTINF:5,A\r\n a b.mp3 \r\n\n/abs.mp3\n../x/./y", "a b.mp3|/abs.mp3|../x/y"},
		{"marked.m3u", "\xEF\xBB\xBF\xC3\xA9.mp3", "é.mp3"},
		{"latin1.m3u", "\xE9.mp3\n\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\n\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F",
		 "é.mp3|‚ƒ„…†‡ˆ‰Š‹ŒŽ|‘’“”•–—˜™š›œžŸ"},
		{"mixed.m3u8", "\xC3\xA9.mp3\r\x80\xE9.mp3\r\nc", "é.mp3|€é.mp3|c"},
		{"mac.m3u", "a\rb", "a|b"},
		{"utf16.pls", bytes("\xFF\xFE" "F\0i\0l\0e\0" "1\0=\0\xE9\0\n\0F\0i\0l\0e\0" "2\0=\0\x00\xD8\n\0\n"), "é"},
		{"odd.m3u", bytes("\xFF\xFE" "a\0\n\0b"), "a"},
		{"urls.m3u8", "file:///x%20y.mp3\nfile:./r\nFILE://localhost/z\nfile:///a%00b\nhttp://h/?y#z", "/x y.mp3|r|/z|http://h/?y#z"},
		{"escaped.m3u", "a%20b.mp3\n%c3%a9.mp3\n50%25.mp3\nno%20such", "a b.mp3|é.mp3|50%25.mp3|no%20such"},
		{"windows.m3u", ".\\a b.mp3\r\n.\\a%20b.mp3\r\nC:\\b.mp3\r\nD:/d\r\n\\\\srv\\c", "a b.mp3|a b.mp3|C:\\b.mp3|D:/d|\\\\srv\\c"},
		{"hls.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:4\n1.ts\n2.ts", "hls.m3u8"},
		{"master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8", "master.m3u8"},
		{"null.m3u", bytes("a.mp3\n\0b"), "a.mp3"},
		{"film.m3u", bytes("\0\0ftyp\nisom\n\1\2\n\3\n"), ""},
		{"long.m3u", QByteArray(200'000, 'a') + "\nb", "b"},
		{"numbered.PLS", "[playlist]\r\nFile10=c\r\nTitle2=t\nfile2= http://h/\nFile1=a=b\nFileX=no", "a=b|http://h/|c"},
		{"good.xspf", xspf + "<track><title>t</title><location> a%20b%3F&amp; </location><location>2nd</location></track>"
			      "<track/><track><extension><location>no</location></extension><location>rtsp://h/ü%20</location>"
			      "</track><track><location>file:///%C3%A9</location></track>" + end, "sub/a b?&|rtsp://h/ü%20|/é"},
		{"web.XSPF", "<playlist xml:base='http://h/d/'><trackList><track><location>é b</location></track>" + end, "http://h/d/%C3%A9%20b"},
		{"short.xspf", xspf + "<track><location>a</location></track><track>&</track>", "sub/a"},
		{"latin1.xspf", xspf + "<track><title>\xE9</title><location>\xE9</location></track>" + end, "sub/é"},
		{"entity.xspf", "<!DOCTYPE p [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
			      "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>]>" +
			      xspf + "<track><location>&d;</location></track>" + end, ""},
	};
	// clang-format on
	for (const auto &[name, content, entries] : rows) {
		QStringList wanted = QString::fromUtf8(entries).split(u'|', Qt::SkipEmptyParts);
		for (QString &entry : wanted)
			entry = at(entry);
		const PlaylistContent read = readPlaylist(makeFile(QLatin1String(name), content));
		EXPECT_EQ(read.paths, wanted) << name;
		EXPECT_EQ(read.error.isEmpty(), !wanted.isEmpty()) << name;
	}
	EXPECT_FALSE(readPlaylist(at(u"absent.m3u"_s)).error.isEmpty());
	EXPECT_EQ(readPlaylist(folder.path()).error, u"PlaylistNotText"_s);
	ASSERT_TRUE(QFile(makeFile(u"huge.m3u"_s, "a")).resize(200'000'000));
	EXPECT_EQ(readPlaylist(at(u"huge.m3u"_s)).error, u"PlaylistTooLarge"_s);
}

// Whatever names a queue holds, both formats give them back, and those in the playlist's folder move with it.
TEST_F(Files, PlaylistsComeBack)
{
	QList<PlaylistEntry> entries = {{u"http://h/ü x?y=%20#z"_s, u"A\nB\x02"_s, 61500},
					{u"/m/a?"_s, u"</title>"_s, 0}};
	for (const QString &name : {u"plain"_s, u" two  spaces .mp3"_s, u"#1.mp3"_s, u"a?b&<c>\"'.mp3"_s,
				    u"50%25.mp3"_s, u"back\\slash"_s, u"line\nend"_s, u"C:/x"_s, u"sub/🎵 é ש.mp3"_s})
		entries.append({folder.filePath(name), name});
	entries.append({folder.path() + u"2/beside"_s, u"beside"_s});
	QStringList wanted;
	for (const PlaylistEntry &entry : entries)
		wanted += entry.path;
	for (const QString &name : {u"out.m3u8"_s, u"out.xspf"_s}) {
		ASSERT_EQ(writePlaylist(at(name), entries), QString());
		EXPECT_EQ(readPlaylist(at(name)).paths, wanted) << name.toStdString();
		EXPECT_FALSE(writePlaylist(at(u"absent/"_s + name), entries).isEmpty());
	}
	const auto contentOf = [this](const QString &name) {
		QFile file(at(name));
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	};
	const QByteArray tracks = contentOf(u"out.xspf"_s).replace('\t', "").replace('\n', "");
	EXPECT_TRUE(tracks.startsWith(
		"<?xml version=\"1.0\" encoding=\"UTF-8\"?><playlist xmlns=\"http://xspf.org/ns/0/\" version=\"1\">"
		"<trackList><track><location>http://h/ü x?y=%20#z</location><title>A B</title><duration>61500</duration>"
		"</track><track><location>file:///m/a%3F</location><title>&lt;/title&gt;</title><duration>0</duration></track>"
		"<track><location>plain</location><title>plain</title></track>"));
	const QByteArray written = contentOf(u"out.m3u8"_s);
	EXPECT_TRUE(written.startsWith("#EXTM3U\n#EXTINF:62,A B\nhttp://h/ü x?y=%20#z\n"
				       "#EXTINF:0,</title>\nfile:///m/a%3F\n#EXTINF:-1,plain\nplain\n"));
	SlowDisk::whileFull([&] { EXPECT_FALSE(writePlaylist(at(u"out.m3u8"_s), entries).isEmpty()); });
	EXPECT_EQ(contentOf(u"out.m3u8"_s), written);
}

TEST_F(Files, ThePlaylistFilesOfTheToolsMenu)
{
	begin(u"A"_s);
	pickFile("importPlaylist", makeFile(u"in.m3u"_s, "b\nc"));
	EXPECT_EQ(rowPaths(), paths({u"A"_s, u"b"_s, u"c"_s}));
	EXPECT_EQ(step(u"wait 600; saves?"_s), u"1"_s);
	pickFile("importPlaylist", makeFile(u"empty.pls"_s, "[playlist]"));
	EXPECT_TRUE(child<QLabel>("message")->text().contains(u"empty.pls has no entries"_s));
	pickFile("importPlaylist", makeFile(u"film.m3u"_s, QByteArray(100, '\1')));
	EXPECT_TRUE(child<QLabel>("message")->text().contains(u"film.m3u: It is not a text file"_s));
	pickFile("exportPlaylist", at(u"out"_s));
	QFile file(at(u"out.m3u8"_s));
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	EXPECT_EQ(file.readAll(), "#EXTM3U\n#EXTINF:-1,A\nA\n#EXTINF:-1,b\nb\n#EXTINF:-1,c\nc\n");
	pickFile("importPlaylist", at(u"in.m3u"_s), [this](QFileDialog *) { step(u"choose T"_s); });
	EXPECT_EQ(rowPaths(), paths({u"X"_s, u"Y"_s})) << "which it was not picked for";
	step(u"choose S; gone A; refresh"_s);
	pickFile("findMissingFiles", folder.path(), [this](QFileDialog *) { step(u"choose T"_s); });
	EXPECT_FALSE(child<QProgressDialog>("findMissingFilesProgress") || child<QLabel>("message")->isVisible());
	pickFile("exportPlaylist", at(u"other"_s), [this](QFileDialog *) { step(u"choose S"_s); });
	EXPECT_FALSE(QFile::exists(at(u"other.m3u8"_s)));
	pickFile("exportPlaylist", at(u"out"_s),
		 [](QFileDialog *dialog) { Q_EMIT dialog->filterSelected(dialog->nameFilters()[1]); });
	EXPECT_EQ(readPlaylist(at(u"out.xspf"_s)).paths, rowPaths());
	action("exportPlaylist")->trigger();
	std::unique_ptr<QFileDialog> dialog(frontend->dock->findChild<QFileDialog *>());
	Q_EMIT dialog->fileSelected(at(u"absent/out.m3u8"_s));
	EXPECT_TRUE(child<QLabel>("message")->text().contains(u"playlist "_s + at(u"absent/out.m3u8"_s) + u": "_s));
	Q_EMIT dialog->fileSelected(at(u"again.m3u8"_s));
	EXPECT_TRUE(child<QLabel>("message")->isHidden());
	dialog.reset();
	step(u"choose"_s);
	EXPECT_FALSE(action("importPlaylist")->isEnabled() || action("exportPlaylist")->isEnabled());
	step(u"choose S"_s);
	EXPECT_EQ(frontend->toolsMenu.children().size(), 1);
	action("importPlaylist")->trigger();
	plugin.end();
	sources.clear();
	EXPECT_TRUE(frontend->dock->findChild<QFileDialog *>());
	endObs(); // under the open dialog
	EXPECT_TRUE(frontend->toolsMenu.children().isEmpty());
}

// The entries that can be read are imported, and a message box tells of the rest where the message line cannot be seen.
TEST_F(Files, AreReadAsFarAsTheyCanBe)
{
	begin(u"A"_s);
	const QByteArray lines("d\n\0\n\nd\n\0", 9),
		xspf("<playlist><trackList><track><location>d</location></track>\n<track><location>%00</location></track>\n&");
	for (const bool hidden : {true, false}) {
		frontend->dock->setHidden(hidden);
		for (const auto &[name, content, says] :
		     {std::tuple(u"half.m3u"_s, lines, "these lines: 2, 5"),
		      std::tuple(u"half.xspf"_s, xspf, "up to line 3"),
		      std::tuple(u"many.m3u"_s, "d\n" + QByteArray("file:///%00\n").repeated(11),
				 "these lines: 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, …."),
		      std::tuple(u"ten.m3u"_s, "d\n" + QByteArray("file:///%00\n").repeated(10), "8, 9, 10, 11."),
		      std::tuple(u"turned.pls"_s, QByteArray("File3=d\nFile2=file:///%00\nFile1=file:///%00"),
				 "these lines: 2, 3"),
		      std::tuple(u"none.m3u"_s, QByteArray(70'000, 'a'), "these lines: 1")}) {
			pickFile("importPlaylist", makeFile(name, content));
			EXPECT_EQ(rowPaths().last(), folder.filePath(u"d"_s));
			EXPECT_TRUE((child<QLabel>("message")->text() + u'.').contains(QString::fromUtf8(says)));
			EXPECT_EQ(frontend->dock->findChildren<QMessageBox *>().size(), hidden ? 1 : 0);
			const std::unique_ptr<QMessageBox> box(frontend->dock->findChild<QMessageBox *>());
			ASSERT_EQ(box && box->isVisible(), hidden);
			EXPECT_TRUE(!box || child<QLabel>("message")->text().endsWith(box->text()));
		}
	}
}

// clang-format off: a line is a step
// Wherever a track's file is now, the track keeps its id and place, and what plays goes on.
TEST_F(Files, ThatMovedAreFound)
{
	on("place", [this](const Words &words) { paths(words); });
	on("moved", [this](const Words &words) {
		for (const QString &file : paths(words))
			QFile::remove(file);
	});
	// Until the search is over, whose result then waits for this thread.
	on("searched", [](const Words &) {
		SlowDisk::awaitQuestion();
		SlowDisk::answer();
		const auto isFinder = [](const QFileInfo &thread) {
			QFile name(thread.filePath() + u"/comm"_s);
			return name.open(QIODevice::ReadOnly) && name.readAll().startsWith("reelhouse: find");
		};
		while (std::ranges::any_of(QDir(u"/proc/self/task"_s).entryInfoList(QDir::Dirs), isFinder))
			std::this_thread::yield();
	});
	// Looks in a folder and does the rest before the result comes.
	on("find", [this](const Words &words) {
		const QStringList queued = ids();
		const QByteArray where = json(u"{'folder': '%1'}"_s.arg(at(words[0])));
		answer = plugin.request("FindMissingFiles", where)["error"_L1].toString();
		if (words.size() > 1)
			run(words.mid(1));
		EXPECT_TRUE(waitFor([this] { return !child<QProgressDialog>("findMissingFilesProgress"); }));
		EXPECT_TRUE(words.size() > 1 || ids() == queued);
	});
	on("cancel", [this](const Words &) {
		child<QProgressDialog>("findMissingFilesProgress")->findChild<QPushButton *>()->click();
	});
	on("link", [this](const Words &words) { EXPECT_TRUE(QFile::link(at(words[0]), at(words[1]))); });
	on("pipe", [this](const Words &words) { EXPECT_EQ(mkfifo(at(words[0]).toUtf8().constData(), 0600), 0); });
	tell("the nearest file of the name", "old/1/A old/2/A old/B C http://h/B", {
		{"find .", "[old/1/A] old/2/A old/B C http://h/B | src old/1/A old/2/A old/B C http://h/B | own | replaced - | nothingMissing"},
		{"place new/2/A new/x/1/A new/a/t/B new/t/B new/s/B new/u/B new/.h/C; link new new/s/loop; link new new/s/loop2; link nowhere new/B; pipe new/C; start old/1/A; media playing; look", "▶[old/1/A] old/2/A old/B C http://h/B | src old/1/A | managed | replaced -"},
		{"moved old/1/A old/2/A old/B C; refresh; find nowhere", "▶[old/1/A] old/2/A old/B C http://h/B | src old/1/A | managed | replaced - | ⚠ Could not read the folder nowhere"},
		{"told?; find new cancel; told?", "MissingFilesSearched cancelled"},
		{"told?; find nowhere; find new ask SelectSource {'sourceName':'T'}; told?", "MissingFilesSearched noFolder, Queue 2, CurrentTrack, MissingFilesSearched cancelled"},
		{"choose S; search old/; find new ask FindMissingFiles {'folder':'/'}", "▶(new/x/1/A) (new/2/A) (new/s/B) (C) (http://h/B) | src new/x/1/A | managed | replaced - | searching | ⚠ Missing files found: 3; still missing: 1"},
		{"told?", "Queue 5, CurrentTrack A, Queue 5, MissingFilesSearched 3 1"},
		{"look; look; ask? mediaState GetQueue", "{'mediaState':'OBS_MEDIA_STATE_PLAYING'}"},
		{"tools?", "-bringBackReplacedQueue"},
		{"find new tools?", "▶(new/x/1/A) (new/2/A) (new/s/B) (C) (http://h/B) | src new/x/1/A | managed | replaced - | -findMissingFiles -bringBackReplacedQueue | ⚠ Missing files found: 0; still missing: 1"},
		{"search; back C; find .", "▶[new/x/1/A] new/2/A new/s/B C http://h/B | src new/x/1/A | managed | replaced - | Missing files found: 1; still missing: 0"},
		{"log?", "Could not read the folder nowhere, Could not read the folder nowhere, Found old/1/A: new/x/1/A, Found old/2/A: new/2/A, Found old/B: new/s/B, Missing files found: 3; still missing: 1, Missing files found: 0; still missing: 1, Found C: C, Missing files found: 1; still missing: 0"},
		{"restart; look", "▶[new/x/1/A] new/2/A new/s/B C http://h/B | src new/x/1/A | managed | replaced -"},
		{"moved new/2/A; refresh; moved C; find old; ask? tracks GetQueue {'offset': 3, 'limit': 1}", "{'tracks':[{'id':'#C','index':3,'label':'C','missing':true,'path':'C'}]}"},
	});
	tell("a switch that waits, and the undo", "old/A Q old/B", {
		{"place new/A far/B new/Q; link far new/near; select old/B; remove; moved old/A old/B; play old/A; play Q; find new", "new/A ▶[Q] | src old/A Q old/B | managed (own) | replaced - | waits | Missing files found: 1; still missing: 0"},
		{"video; look; look", "new/A ▶[Q] | src Q | managed | replaced - | Missing files found: 1; still missing: 0"},
		{"undoRemove", "new/A ▶Q [new/near/B] | src Q | managed | replaced -"},
	});
	on("seen", [this](const Words &words) {
		const auto *shown = child<QProgressDialog>("findMissingFilesProgress")->findChild<QLabel *>();
		EXPECT_TRUE(waitFor([&] { return shown->text().endsWith(u"Files seen: "_s + words[0]); }));
		SlowDisk::answer();
	});
	tell("a search whose result is on its way when it is given up", "hangs/A Q", {
		{"place new/A; moved hangs/A; refresh; hang; find new atOnce searched + ask SelectSource {'sourceName':'T'}; choose S", "[hangs/A] Q | src hangs/A Q | own | replaced -"},
	});
	tell("names as other systems write them", "hangs/e\u0301", {
		{"ask AddTracks {'paths': [{'path': 'C:\\\\s\\\\W'}, {'path': '\\\\\\\\h\\\\s\\\\V'}]}; place there/\u00e9 there/W there/s/W there/V there/s/V; moved hangs/e\u0301; hang; find there seen 5", "[there/\u00e9] there/s/W there/s/V | src there/\u00e9 | own | replaced - | Missing files found: 3; still missing: 0"},
	});
	tell("an edit elsewhere during the search", "old/A Q", {
		{"place new/A; moved old/A; refresh; find new edit S old/A", "[new/A] | src new/A | own | replaced new/A Q | Missing files found: 1; still missing: 0"},
	});
	tell("both queues, after an edit that no poll has seen", "old/A Q old/A", {
		{"place new/A new/B; start 2; moved old/A old/B; elsewhere old/B; edit S old/B old/B file:Q; find new wait 0", "[new/B] new/B file:Q | src new/B new/B file:Q | own (managed) | replaced new/A Q new/A | Missing files found: 2; still missing: 0"},
		{"elsewhere new/A; bringBack", "new/A Q ▶[new/A] | src new/A | managed | replaced new/A"},
	});
}

// clang-format on
TEST_F(Files, TheCurrentTrackStandsInATextSource)
{
	const char *kind = "text_ft2_source";
	OBSSource text = makeSource(u"T & U"_s, {}, R"({"text": "old", "outline": true})", kind);
	const OBSSource shownFile = makeSource(u"F"_s, {}, R"({"text": "old", "from_file": true})", kind);
	on("showIn", [this](const Words &words) { textEntries()[words[0].toInt()]->trigger(); });
	on("type", [&text, this](const Words &words) {
		obs_source_update(text, OBSDataAutoRelease(obs_data_create_from_json(json(words[0]).constData())));
	});
	on("text?", [&, this](const Words &) {
		answer = settingsOf(text)["text"_L1].toString();
		EXPECT_TRUE(settingsOf(text)["outline"_L1].toBool());
	});
	on("written?", [this](const Words &) { answer = QString::number(textsWritten.exchange(0)); });
	on("showInOther", [this](const Words &words) {
		QMenu *menu = toolsEntry()->menu()->actions()[1]->menu();
		Q_EMIT menu->aboutToShow();
		menu->findChild<QMenu *>(u"showCurrentTrackIn"_s)->actions()[words[0].toInt()]->trigger();
	});
	tell("the title of what plays", "One.song.mp3 http://h/two",
	     {
		     {"start One.song.mp3; text?", "old"},
		     {"showIn 0; saves?; showIn 1; saves?", "1"},
		     {"media paused; look; text?", "One.song"},
		     {"media buffering; look; text?", "One.song"},
		     {"play http://h/two; text?", "One.song"},
		     {"media stopped; video; poll; text?", "two"},
		     {"media playing; look; text?", "two"},
		     {"type {'text':'old'}; look; text?", "two"},
		     {"written?; look; look; written?", "0"},
		     {"media ended; look; text?", ""},
		     {"endMode Next; start One.song.mp3; media ended; select 0; text?", "One.song"},
		     {"ends; wait 20; video; select 0; text?", "two"},
		     {"endMode; poll; media playing; poll; media ended; look; text?", ""},
		     {"start http://h/two; text?", "two"},
		     {"choose T; text?", ""},
		     {"choose S; text?", "two"},
		     {"suspend; text?", ""},
		     {"resume; text?", "two"},
		     {"showIn 0; text?", ""},
		     {"showIn 1; text?", "two"},
		     {"select http://h/two; remove; text?", ""},
	     });
	tell("of two docks the one whose track started last", "P Q",
	     {
		     {"addDock; 2: choose T; showIn 1; showInOther 1; start P; 2: play X; video T; 2: media playing; look; text?",
		      "X"},
		     {"play Q; video; look; look; text?", "Q"},
		     {"written?; 2: media ended; poll; look; written?", "0"},
		     {"text?", "Q"},
		     {"2: media playing; 2: play Y; video T; look; media ended; look; text?", "Y"},
		     {"start P; showIn 0; showIn 1; 2: play X; video T; look; showIn 0; text?", "X"},
		     {"showIn 1; start Q; 2: play Y; video T; look; text?", "Y"},
		     {"loseDock; look; text?", "Q"},
	     });
	// clang-format off: a line is a step
	if (canReadTags)
		tell("titles, artists and lengths, once they have been read", "P Q",
		     {
			     {"endMode Next; showIn 1; look; song P One Ann 1600; song Q Two Ben 61000; play P; read One Two; title?", "Ann – One"},
			     {"video; media playing 500 1600; poll; text?", "Ann – One"},
			     {"wait 100; deck? artist duration", "playing|One|1|2|Two|0:01|1:02||Ann|0:01"},
			     {"ask? all GetQueue {'limit': 0}", "{'artist':'Ann','canBringBack':false,'canUndo':false,'currentId':'#P','currentIndex':0,'cursor':500,'duration':1600,'durationMs':1600,'endMode':'next','mediaState':'OBS_MEDIA_STATE_PLAYING','queueDurationMs':62600,'queueRemainingMs':62100,'skipFailed':false,'sourceName':'S','sourceUuid':'S','startAgain':false,'success':true,'title':'One','total':2,'tracks':[],'unknownLengths':0,'unknownRemaining':0,'upcoming':[{'id':'#Q','index':1}]}"},
			     {"ask? remainingMs GetQueue {'tags': true}", "{'remainingMs':62100}"},
			     {"ask? tracks GetQueue {'tags': true}", "{'tracks':[{'artist':'Ann','durationMs':1600,'id':'#P','index':0,'label':'P','path':'P','sizeBytes':12880,'title':'One'},{'artist':'Ben','durationMs':61000,'id':'#Q','index':1,'label':'Q','path':'Q','sizeBytes':488080,'title':'Two'}]}"},
			     {"ask? remainingMs GetQueue {'offset': 1, 'tags': true}", "{'remainingMs':null}"},
			     {"media playing; endMode; wait 1000; deck?", "playing|One|1|2|||1:02|"},
			     {"endMode Next; wait 200; told?; play Q; video; song R Three Cy 2000; drop R; read Three; wait 200; told?", "CurrentTrack Q 61000, Queue 3"},
			     {"lengths; ask? queueDurationMs GetQueue {'limit': 0}", "{'queueDurationMs':64600}"},
			     {"type {'text':'mine'}; look; text?", "Ben – Two"},
			     {"hang; ask AddTracks {'paths': [{'path': '@hangs/N'}], 'position': 0}; ask? complete GetQueue {'tags': true}", "{'complete':false}"},
			     {"answer; ask RemoveTracks {'ids': [{'id': '#hangs/N'}]}; text?", "Ben – Two"},
			     {"song V - Di 2000; drop V; play V; video; read Di; media playing 500 2000; look; lengths; text?", "Di – V"},
			     {"title?", "Di – "},
		     });
	// clang-format on
	pickFile("exportPlaylist", at(u"lengths"_s));
	QFile exported(at(u"lengths.m3u8"_s));
	ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
	EXPECT_TRUE(!canReadTags ||
		    exported.readAll() == "#EXTM3U\n#EXTINF:2,P\nP\n#EXTINF:61,Q\nQ\n#EXTINF:2,R\nR\n#EXTINF:2,V\nV\n");
	EXPECT_EQ(settingsOf(shownFile)["text"_L1], u"old"_s);
	EXPECT_EQ(textEntries()[0]->text(), u"None"_s);
	EXPECT_EQ(textEntries()[1]->text(), u"T && U"_s);
	EXPECT_TRUE(textEntries()[1]->isChecked() && !textEntries()[0]->isChecked());
	const QList<QAction *> choices = textEntries();
	choices[0]->trigger();
	EXPECT_FALSE(choices[1]->isChecked());
	choices[1]->trigger();
	obs_source_remove(text);
	step(u"look"_s);
	EXPECT_EQ(textEntries().size(), 1);
	text = nullptr;
	obs_queue_task(OBS_TASK_DESTROY, [](void *) {}, nullptr, true);
	text = makeSource(u"T & U"_s, {}, "{}", kind);
	step(u"look"_s);
	EXPECT_TRUE(textEntries()[1]->isChecked()) << "in a copy of the scene collection it has another UUID";
}

TEST_F(Files, HaveLabelsTitlesAndSizes)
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
	const std::pair<qint64, const char *> sizes[] = {{1023, "1023 B"}, {1024, "1.0 KiB"}, {-1, "—"}};
	for (const auto &[size, text] : sizes)
		EXPECT_EQ(sizeText(size).toStdString(), text);
	EXPECT_EQ(longClockText(-5'000) + u' ' + longClockText(3'599'999) + u' ' + longClockText(3'600'000),
		  u"0:00 59:59 1:00:00"_s);
}
