// Replays in the page: watching one kept in the browser (?replay=NAME) or
// sent as a link, and making that link. A link holds the replay itself in
// its fragment (#replay=...), deflated and in base64url: the fragment never
// reaches a server, so the friend who opens it watches the game with no
// server involved. The programs do the playing (gzorb --replay); the page
// only hands them the file.
"use strict";

const GzorbReplays = (() => {
  const FRAGMENT = "#replay=";
  // Past this a link is too long for many chat programs and mail clients.
  const LONGEST_LINK = 8 * 1024;
  // What a link may unpack to: the most a replay file has.
  const LONGEST_REPLAY = 16 * 1024 * 1024;
  // Where the page puts a replay that came in a link; no program folder.
  const LINK_FILE = "/tmp/gzorb-link.gzr";

  const isReplay = (name) => /\.gzr$/i.test(name) && /^[^\\/\0]+$/.test(name) && !name.startsWith(".");

  function toBase64url(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) {
      throw new Error("it holds characters no link of a replay has");
    }
    const plain = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    return Uint8Array.from(plain, (c) => c.charCodeAt(0));
  }

  async function streamed(bytes, transform, most) {
    const reader = new Blob([bytes]).stream().pipeThrough(transform).getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) {
        break;
      }
      length += value.length;
      if (length > most) {
        await reader.cancel();
        throw new Error(`it unpacks to more than ${most} bytes, the most a replay has`);
      }
      parts.push(value);
    }
    const out = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  // The link that holds `bytes`, on this page's address.
  async function linkOf(bytes, base = location.href) {
    const packed = await streamed(bytes, new CompressionStream("deflate-raw"), Infinity);
    const url = new URL(base);
    url.search = "";
    url.hash = "";
    return url.href + FRAGMENT + toBase64url(packed);
  }

  // The replay a link's fragment holds; throws an Error saying why not.
  async function fromFragment(hash) {
    let packed;
    try {
      packed = fromBase64url(hash.slice(FRAGMENT.length));
    } catch (e) {
      throw new Error(`the link is damaged: ${e.message || "it is not base64url"}`);
    }
    try {
      return await streamed(packed, new DecompressionStream("deflate-raw"), LONGEST_REPLAY);
    } catch (e) {
      throw new Error(`the link is damaged: ${e.message && e.message.startsWith("it ") ? e.message : "it does not unpack"}`);
    }
  }

  // What the page's address asks for: {link: true} for a replay in the
  // fragment, {stored: NAME} for one kept in the browser, or null.
  function asked(params) {
    if (location.hash.startsWith(FRAGMENT)) {
      return {link: true};
    }
    const name = params.get("replay");
    return name && isReplay(name) ? {stored: name} : null;
  }

  // The page's part: the program's arguments for what was asked, the file
  // for a link (before the program starts), and the Watch and Link buttons
  // for a replay kept in the browser. `say(text, isError)` is the status
  // line, `fail(text)` stops the page with a message.
  function setUp({program, params, directory, say, fail, download}) {
    const request = program === "gzorb" ? asked(params) : null;
    const exportName = document.getElementById("exportName");
    const watch = document.getElementById("watch");
    const share = document.getElementById("shareLink");
    const dialog = document.getElementById("linkDialog");
    let folder = null;

    const chosen = () => (folder && isReplay(exportName.value) ? exportName.value : "");
    const follow = () => {
      watch.hidden = share.hidden = !chosen();
    };
    exportName.addEventListener("change", follow);

    async function makeLink() {
      const name = chosen();
      if (!name) {
        return;
      }
      const bytes = folder.FS.readFile(`${directory}/${name}`);
      const link = await linkOf(bytes);
      const text = document.getElementById("linkText");
      const tooLong = link.length > LONGEST_LINK;
      document.getElementById("linkSaid").textContent = tooLong
        ? `The link to ${name} would be ${Math.ceil(link.length / 1024)} KB long, too long for most chat programs ` +
          `(they take about 8 KB): send the file instead.`
        : `Whoever opens this link watches ${name}; the game is in the link itself.`;
      text.value = tooLong ? "" : link;
      text.hidden = tooLong;
      document.getElementById("copyLink").hidden = tooLong;
      const file = document.getElementById("linkFile");
      file.hidden = !tooLong;
      file.onclick = () => download(name, new Blob([bytes], {type: "application/octet-stream"}));
      dialog.showModal();
      if (!tooLong) {
        text.select();
      }
    }

    watch.addEventListener("click", () => {
      const name = chosen();
      if (name) {
        const url = new URL(location.href);
        url.hash = "";
        url.search = `?replay=${encodeURIComponent(name)}`;
        location.assign(url.href);
      }
    });
    share.addEventListener("click", () => makeLink().catch((e) => say(`No link made: ${e.message || e}`, true)));
    document.getElementById("copyLink").addEventListener("click", () => {
      const text = document.getElementById("linkText");
      navigator.clipboard?.writeText(text.value).then(() => say("The link is copied"), () => {
        text.select();
        say("Copy the link from the box", false);
      });
    });

    return {
      request,
      // The program's arguments for a replay asked for.
      arguments: request ? ["--replay", request.link ? LINK_FILE : `${directory}/${request.stored}`] : [],
      // Before the program runs: a link's replay into its file. The
      // program waits for it (run dependency); a damaged link stops the
      // page and nothing is written.
      prepare(Module) {
        if (!request || !request.link) {
          return;
        }
        Module.addRunDependency("gzorb-replay");
        fromFragment(location.hash).then((bytes) => {
          Module.FS.writeFile(LINK_FILE, bytes);
          Module.removeRunDependency("gzorb-replay");
        }, (e) => fail(`This replay cannot be watched: ${e.message}.`));
      },
      // A message of the program's, without the name of the link's file.
      plain: (text) => text.split(`${LINK_FILE}: `).join(""),
      attach(programsFolder) {
        folder = programsFolder;
        follow();
      },
      follow,
    };
  }

  return {setUp, linkOf, fromFragment, LONGEST_LINK};
})();
