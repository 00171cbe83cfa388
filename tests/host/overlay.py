"""The page that shows what plays, in a browser without a screen, as a browser source of OBS shows it."""

from obs_config import vlc_source
from obs_host import wait_for
from page import open_page
from show import done, expect, items, soon


def run(show):
    """The page shows what plays and what follows, and nothing else on air."""
    tagged = show.clip("one.mp4", 30, title="One & <b>only</b>", artist="Ann")
    hebrew = show.clip(f"שיר <img src=x onerror='title.textContent=1'> {'ארוך ' * 15}סוף.mp4", 30)
    stream = "http://user:password@127.0.0.1:9/a%20live.m3u8?key=secret"
    client = show.start(vlc_source([])).client
    with open_page(show.arguments.data, show.folder / "browser", show.port) as page:
        done(client, "AddTracks", paths=items("path", [tagged, hebrew, stream]))
        expect("a queue that does not play", page.lines(), [])
        done(client, "Play")
        soon("nothing comes next by itself", page.lines, ["Ann", "One & <b>only</b>"])
        done(client, "SetEndMode", endMode="next")
        soon("a tagged track", page.lines, ["Ann", "One & <b>only</b>", "NEXT", hebrew.stem])
        wait_for("it is paused", lambda: client.dock("Pause")["success"], 10)
        soon("the pause", page.lines, ["Ann", "One & <b>only</b>"])
        expect("it is quiet", page.look("panel.matches('.paused')"), True)
        done(client, "PlayNext")
        soon("an untagged track and a stream, names as they are", page.lines, [hebrew.stem, "NEXT", "a live"])
        expect("its direction", page.look("getComputedStyle(title).direction"), "rtl")
        expect("its one line is cut", page.look("title.scrollWidth > title.clientWidth"), True)
        expect("it is whole on the page", page.look(
            "(({left, right, top, bottom}) => left >= 0 && right <= innerWidth && top >= 0 && bottom <= innerHeight)"
            "(panel.getBoundingClientRect())"), True)
        show.end()
        soon("OBS is gone", page.lines, [])
        client = show.start().client
        wait_for("the dock is ready", lambda: client.dock("GetQueue")["success"], 30)
        done(client, "PlayTrack", index=1)
        soon("OBS is back", page.lines, [hebrew.stem, "NEXT", "a live"], 20)
        done(client, "Stop")
        soon("the stop", page.lines, [])
    show.end()
