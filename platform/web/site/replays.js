// The page's replays: every session is recorded as it is played (the program writes the
// lines; they are kept in the browser's storage, the newest 20 sessions), and a replay is
// played in place of a session when the page is given one: dropped on the page, opened from
// the strip's file picker, or carried in the page's address (#replay= and the script,
// compressed with raw deflate and written in base64url; #speed=N&replay=... plays it N
// times as fast). The strip offers the latest recording as a file and as such a link.
'use strict';

var panyonReplays = (function () {
  const make = panyonPage.make;
  const DATABASE = 'panyongame-replays';
  const KEPT_SESSIONS = 20;
  // The longest address a link may be: the longest Firefox takes (Chromium takes twice as
  // long). A replay whose link would be longer is offered as a file only.
  const LONGEST_LINK = 1 << 20;
  const FLUSH_MS = 1000;
  const FASTEST = 8;

  const replays = {
    session: null,        // the id of the session being recorded
    unsaved: '',          // its lines taken from the program and not yet in storage
    playing: null,        // {speed} while a replay plays
    played: null,         // {status, message, finished} of the replay played
    notes: [],            // what the strip has said, for the tests
    ready: null,          // a promise: storage is open and the session begun
  };

  // --- Storage: one store of sessions, one of their lines in chunks, one of a replay to play
  let database = null;
  function open() {
    if (database) return Promise.resolve(database);
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) { reject(new Error('no IndexedDB')); return; }
      const request = indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = () => {
        const db = request.result;
        db.createObjectStore('sessions', { keyPath: 'id', autoIncrement: true });
        db.createObjectStore('chunks', { keyPath: ['session', 'seq'] });
        db.createObjectStore('pending');
      };
      request.onsuccess = () => { database = request.result; resolve(database); };
      request.onerror = () => reject(request.error);
    });
  }
  function done(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
    });
  }
  function requested(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  let seq = 0;
  let flushTimer = null;
  let flushing = Promise.resolve();
  // The lines the program has written since it was last asked, as text.
  let program = null;
  function takeLines() {
    if (program === null) return;
    const length = program._malloc(4);
    const at = program._panyon_web_take_recording(length);
    if (program.HEAP32[length >> 2] > 0) replays.unsaved += program.UTF8ToString(at, program.HEAP32[length >> 2]);
    program._free(length);
  }
  function flush() {
    if (flushTimer !== null) { clearTimeout(flushTimer); flushTimer = null; }
    takeLines();
    if (replays.session === null || replays.unsaved === '') return flushing;
    const text = replays.unsaved;
    replays.unsaved = '';
    const chunk = { session: replays.session, seq: seq++, text };
    flushing = flushing.then(() => open()).then((db) => {
      const t = db.transaction('chunks', 'readwrite');
      t.objectStore('chunks').put(chunk);
      return done(t);
    }).catch((error) => note('リプレイを残せません: ' + error, 'recording'));
    return flushing;
  }

  async function beginSession() {
    const db = await open();
    const t = db.transaction(['sessions', 'chunks'], 'readwrite');
    const sessions = t.objectStore('sessions');
    const id = await requested(sessions.add({ started: Date.now() }));
    // The newest sessions are kept, this one among them.
    const ids = await requested(sessions.getAllKeys());
    for (const old of ids.filter((k) => k !== id).slice(0, Math.max(0, ids.length - KEPT_SESSIONS))) {
      sessions.delete(old);
      t.objectStore('chunks').delete(IDBKeyRange.bound([old, 0], [old, Infinity]));
    }
    await done(t);
    replays.session = id;
    flush();
  }

  // The latest session's lines: this session's, as far as it has gone.
  replays.latest = async function () {
    await replays.ready;
    await flush();
    const db = await open();
    const t = db.transaction(['sessions', 'chunks'], 'readonly');
    const ids = await requested(t.objectStore('sessions').getAllKeys());
    if (ids.length === 0) return null;
    const id = ids[ids.length - 1];
    const chunks = await requested(t.objectStore('chunks').getAll(IDBKeyRange.bound([id, 0], [id, Infinity])));
    const session = await requested(t.objectStore('sessions').get(id));
    return { started: session.started, text: chunks.map((c) => c.text).join('') };
  };

  // From the program: it holds lines of the session's recording that storage has not yet
  // got. They are taken at the next flush, a second or so of play at a time, rather than
  // handed over as each is written (a line for every step and every pointer move).
  replays.recorded = function () {
    if (replays.session !== null && flushTimer === null) flushTimer = setTimeout(flush, FLUSH_MS);
  };

  // --- Links ------------------------------------------------------------------------------
  async function squeeze(bytes, format, compress) {
    const stream = new Blob([bytes]).stream().pipeThrough(
      compress ? new CompressionStream(format) : new DecompressionStream(format));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }
  function base64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function unbase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('the link holds a character base64url does not have');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - text.length % 4) % 4));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  function pageAddress() { return location.href.split('#')[0]; }

  replays.linkFor = async function (text) {
    const packed = base64url(await squeeze(new TextEncoder().encode(text), 'deflate-raw', true));
    return pageAddress() + '#replay=' + packed;
  };
  async function scriptOfLink(packed) {
    let bytes;
    try {
      bytes = await squeeze(unbase64url(packed), 'deflate-raw', false);
    } catch (error) {
      throw new Error('the link does not hold a replay compressed as a link holds one (' + error.message + ')');
    }
    return new TextDecoder().decode(bytes);
  }

  // --- What the strip says and offers -----------------------------------------------------
  function note(text, kind, link) {
    replays.notes.push({ kind, text, link: link || null });
    const holder = document.getElementById('replay-note');
    const field = link ? make('input', { readOnly: true, value: link }) : '';
    holder.replaceChildren(make('div', { className: 'text', textContent: text }), field,
      make('button', { textContent: 'OK', onclick: () => holder.replaceChildren() }));
    if (field) field.select();
  }

  function stampOf(millis) {
    const d = new Date(millis);
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + '-' + two(d.getHours()) +
      two(d.getMinutes()) + two(d.getSeconds());
  }

  async function offerFile() {
    const latest = await replays.latest();
    if (!latest) { note('まだリプレイがありません。', 'none'); return; }
    const a = make('a', { href: URL.createObjectURL(new Blob([latest.text], { type: 'text/plain' })),
      download: 'panyongame-' + stampOf(latest.started) + '.replay' });
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  async function offerLink() {
    const latest = await replays.latest();
    if (!latest) { note('まだリプレイがありません。', 'none'); return; }
    const link = await replays.linkFor(latest.text);
    if (link.length > LONGEST_LINK) {
      note('リンクにできないほど大きいリプレイです。「リプレイを出す」をつかってください。 ' +
        'This replay is too large for a link: it would be ' + link.length + ' characters long, and an address ' +
        'bar takes at most ' + LONGEST_LINK + '. Share the file instead.', 'too-large');
      return;
    }
    if (navigator.clipboard && window.isSecureContext) navigator.clipboard.writeText(link).catch(() => {});
    note('リプレイのリンク（' + link.length + '）:', 'link', link);
  }

  // A replay to play: kept while the page starts again, then played in place of a session.
  async function playLater(text, speed) {
    const db = await open();
    const t = db.transaction('pending', 'readwrite');
    t.objectStore('pending').put({ text, speed }, 'play');
    await done(t);
    location.hash = '';
    location.reload();
  }
  function playFile(file) {
    if (!file) return;
    file.text().then((text) => playLater(text, 1), (error) => note('リプレイが読めません: ' + error, 'unreadable'));
  }

  function strip() {
    const bar = document.getElementById('strip');
    const picker = make('input', { type: 'file', accept: '.replay,text/plain', id: 'replay-file', hidden: true,
      onchange: () => playFile(picker.files[0]) });
    const button = (id, textContent, onclick) => make('button', { id, textContent, onclick });
    const box = make('div', { id: 'replays' }, button('replay-open', 'リプレイを開く', () => picker.click()),
      button('replay-save', 'リプレイを出す', () => offerFile()), button('replay-link', 'リプレイのリンク', () => offerLink()),
      picker, make('span', { id: 'replay-state' }));
    bar.insertBefore(box, bar.firstChild.nextSibling);
    const holder = make('div', { id: 'replay-note' });
    holder.setAttribute('role', 'status');
    document.body.appendChild(holder);
    document.addEventListener('dragover', (e) => e.preventDefault());
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      playFile(e.dataTransfer && e.dataTransfer.files[0]);
    });
    window.addEventListener('pagehide', () => flush());
    document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') flush(); });
  }

  // --- Playing -------------------------------------------------------------------------------
  function play(module, text, speed) {
    replays.playing = { speed };
    document.getElementById('replay-state').textContent = 'リプレイを見ています ×' + speed;
    panyonPage.stripChanged();
    const bytes = new TextEncoder().encode(text);
    const at = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, at);
    try {
      module._panyon_web_play(at, bytes.length, speed, 0);
    } finally {
      module._free(at);
    }
  }

  // From the program: the replay stopped short, with the replay tool's message and status.
  replays.stopped = function (message, status) {
    replays.played = { status, message, finished: false };
    panyonPage.messageBox('リプレイが止まりました: ' + message, 'ぱにょんげえむ', 0);
  };
  replays.finished = function (status, steps) {
    replays.played = Object.assign(replays.played || { message: '' }, { status, steps, finished: true });
    document.getElementById('replay-state').textContent = status === 0 ? 'リプレイが終わりました' : 'リプレイが止まりました';
    panyonPage.stripChanged();
  };

  function speedOf(text) {
    const speed = Number(text);
    return Number.isInteger(speed) && speed >= 1 && speed <= FASTEST ? speed : 1;
  }

  // Starts the program: the replay the page was given, else a session, recorded.
  replays.start = async function (module) {
    strip();
    const params = new URLSearchParams(location.hash.slice(1));
    let pending = null;
    try {
      const db = await open();
      const t = db.transaction('pending', 'readwrite');
      pending = await requested(t.objectStore('pending').get('play'));
      t.objectStore('pending').delete('play');
      await done(t);
    } catch (error) {
      pending = null;
    }
    if (params.has('replay')) {
      const packed = params.get('replay');
      if (location.href.length > LONGEST_LINK) {
        replays.played = { status: 2, message: 'too large', finished: true };
        panyonPage.messageBox('リンクにできないほど大きいリプレイです。 This replay link is ' + location.href.length +
          ' characters long; an address bar takes at most ' + LONGEST_LINK + '.', 'ぱにょんげえむ', 0);
        return;
      }
      let text;
      try {
        text = await scriptOfLink(packed);
      } catch (error) {
        replays.played = { status: 2, message: error.message, finished: true };
        panyonPage.messageBox('リプレイが読めません: ' + error.message, 'ぱにょんげえむ', 0);
        return;
      }
      play(module, text, speedOf(params.get('speed')));
    } else if (pending) {
      play(module, pending.text, speedOf(pending.speed));
    } else {
      program = module;
      replays.ready = beginSession().catch((error) => note('リプレイを残せません: ' + error, 'recording'));
      module._panyon_web_start();
    }
  };

  return replays;
})();
