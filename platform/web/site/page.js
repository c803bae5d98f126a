// The page of the game: a small desktop on which the WebAssembly program's windows live.
//
// The program (panyongame.js and .wasm, the rules and the browser backend) decides what
// every window shows and what every input does; this script only keeps the windows of the
// page (title bars, places, stacking, focus, minimizing), paints what the program asks on
// each window's canvas, and hands every pointer, key and close event to the program as it
// comes. Lengths are CSS pixels of a window's client area, 15 twips each.
'use strict';

var panyonPage = (function () {
  // The frame of every window, in CSS pixels: the program's own metrics, read at start.
  let TITLE_BAR = 0;
  let BORDER = 0;
  const FONTS = [['PanyonPGothic', 'fonts/panyon-pgothic.woff2'], ['PanyonGothic', 'fonts/panyon-gothic.woff2']];
  // Only the help document is written in the brush face: it comes once the title is drawn.
  const LATER_FONTS = [['PanyonHelpBrush', 'fonts/panyon-help-brush.woff2']];
  const SYSTEM_MENU = 1, CLOSE_BOX = 2, MINIMIZE_BOX = 4;

  const page = {
    module: null,
    windows: new Map(),   // id -> window of the page
    order: [],            // ids, bottom to top
    active: 0,
    dpr: window.devicePixelRatio || 1,
    pictures: [],         // the program's pictures by number, as ImageBitmaps
    iconUrl: '',
    boxUp: false,
    pendingCloses: [],
    pendingQuit: null,
    ended: false,
    paintPending: false,
    // What the tests and the measurements read.
    beeps: 0,
    tones: 0,             // beeps that sounded (the page's audio can sound after the first input)
    messageBoxes: [],
    endStatus: null,
    titleDrawnAt: null,
    timerEvents: 0,
    stepTimes: [],        // when each gated step ran (performance.now), and its clock stamp
    stepTicks: [],
    lastTickSeen: null,
  };

  const screen = () => document.getElementById('screen');
  // A new element of the page: its properties (className, id, textContent, onclick, ...)
  // and what it holds.
  page.make = function (tag, properties, ...children) {
    const made = Object.assign(document.createElement(tag), properties);
    made.append(...children);
    return made;
  };
  const make = page.make;
  // A canvas to draw on, of whole pixels and never empty.
  const canvasOf = (width, height) => make('canvas', { width: Math.max(1, width), height: Math.max(1, height) });
  // A colour's CSS text, made once for each colour met.
  const cssColours = new Map();
  const rgbCss = (rgb) => {
    let css = cssColours.get(rgb);
    if (css === undefined) cssColours.set(rgb, css = '#' + (rgb >>> 0).toString(16).padStart(6, '0'));
    return css;
  };
  const d = (v) => Math.round(v * page.ratio);

  // --- The screen's scale -----------------------------------------------------------------
  // The windows keep their designed places at one CSS pixel to a design pixel wherever
  // those places fit the screen area; where they do not (a phone, a zoomed desktop), the
  // part of the screen they cover is shrunk to fit and centred, every window with it, so
  // that they keep their places against one another and each can be reached. A window's
  // canvas is drawn at page.ratio device pixels to a design pixel: the screen's scale times
  // the devicePixelRatio.
  page.scale = 1;
  page.ratio = page.dpr;
  page.extent = null;     // what the designed places cover: left, top, right, bottom
  let origin = { x: 0, y: 0 };  // where the design's screen origin lies on the screen area

  // The strip along the bottom keeps its buttons on one line, and beside them the touch help
  // on one or two; where that leaves the help too little room to be read whole (a phone held
  // upright), the help (and the note that there is no sound) go on lines of their own above
  // the buttons, and the screen area ends where the taller strip begins.
  const STRIP = 28;
  function fitStrip() {
    const strip = document.getElementById('strip'), help = document.getElementById('touch-help');
    const root = document.documentElement.style;
    strip.classList.remove('stacked');
    root.setProperty('--strip', STRIP + 'px');
    const sound = document.getElementById('no-sound');
    const cut = (e) => e !== null && (e.scrollHeight > e.clientHeight + 1 || e.scrollWidth > e.clientWidth + 1);
    if (!cut(help) && !cut(sound) && strip.scrollWidth <= strip.clientWidth + 1) return;
    strip.classList.add('stacked');
    strip.style.height = 'auto';
    const height = Math.max(STRIP, Math.ceil(strip.getBoundingClientRect().height));
    strip.style.height = '';
    root.setProperty('--strip', height + 'px');
  }

  function fitScreen() {
    fitStrip();
    const area = screen().getBoundingClientRect();
    const e = page.extent;
    let scale = 1;
    origin = { x: 0, y: 0 };
    if (e && (e.right > area.width || e.bottom > area.height)) {
      const width = e.right - e.left, height = e.bottom - e.top;
      scale = Math.min(1, area.width / width, area.height / height);
      origin = { x: (area.width - width * scale) / 2 - e.left * scale, y: (area.height - height * scale) / 2 - e.top * scale };
    }
    const changed = scale !== page.scale || page.ratio !== scale * page.dpr;
    page.scale = scale;
    page.ratio = scale * page.dpr;
    // The frames in whole CSS pixels, so that a client area lies where its frame puts it.
    const root = document.documentElement.style;
    root.setProperty('--border', frameBorder() + 'px');
    root.setProperty('--title-bar', titleBarHeight() + 'px');
    root.setProperty('--scale', String(scale));
    return changed;
  }
  const frameBorder = () => Math.max(1, Math.round(BORDER * page.scale));
  const titleBarHeight = () => Math.round(TITLE_BAR * page.scale);

  // A length on the screen area in CSS pixels, moved to the nearest place that lies on a
  // whole device pixel and that layout can hold (it counts in 64ths of a CSS pixel): a
  // canvas there lies on the screen's pixels one to one (1.5 puts a CSS pixel on halves).
  function onDevicePixel(v) {
    v = Math.round(v * 64) / 64;
    for (let step = 0; step <= 256; step++) {
      for (const p of [v + step / 64, v - step / 64]) {
        const device = p * page.dpr;
        if (Math.abs(device - Math.round(device)) < 1e-6 && Math.abs(p * 64 - Math.round(p * 64)) < 1e-6) return p;
      }
    }
    return v;
  }

  // Where the program's pointer is for a pointer event over a window's client area: the
  // client place in design pixels (what the program calls CSS pixels of a window), and for
  // a finger the place a little above it (touchLift).
  function clientPlace(w, e, lift) {
    // Kept until the window moves or the screen is laid out anew (keepInside, sizeWindow).
    const r = w.clientRect || (w.clientRect = w.client.getBoundingClientRect());
    return { x: (e.clientX - r.left) / page.scale, y: (e.clientY - lift - r.top) / page.scale };
  }

  page.designedExtent = function (left, top, right, bottom) {
    page.extent = { left, top, right, bottom };
    fitScreen();
  };

  // --- Text ---------------------------------------------------------------------------------
  const measureContext = document.createElement('canvas').getContext('2d');
  const deviceFonts = new Map();

  function deviceFont(font) {
    const key = page.ratio + '|' + font;
    let found = deviceFonts.get(key);
    if (found === undefined) {
      const px = Number(/(\d+)px/.exec(font)[1]);
      found = { css: font.replace(/\d+px/, (px * page.ratio) + 'px'), px: px * page.ratio };
      deviceFonts.set(key, found);
    }
    return found;
  }

  function fontMetrics(font) {
    measureContext.font = font;
    const m = measureContext.measureText('');
    return { ascent: m.fontBoundingBoxAscent, descent: m.fontBoundingBoxDescent };
  }

  // A line in a font: as far as its advance or its ink reaches, whichever is further (an
  // italic line leans past its advance), its height in whole pixels, its advance, and the
  // font's height as it is. The program measures each line once.
  page.measureText = function (text, font) {
    const f = fontMetrics(font);
    const m = measureContext.measureText(text);
    const width = text === '' ? 0 : Math.max(Math.round(m.width), Math.ceil(m.actualBoundingBoxRight));
    return [width, Math.round(f.ascent) + Math.round(f.descent), m.width, f.ascent + f.descent];
  };

  // --- Windows ------------------------------------------------------------------------------
  function outerSize(w) {
    return { width: w.clientWidth + 2 * BORDER, height: w.clientHeight + 2 * BORDER + TITLE_BAR };
  }

  // A window stays inside the screen area; one larger than it keeps its title bar in view.
  // Places are design pixels of the screen (w.left, w.top: the window's outer corner).
  function keepInside(w) {
    const area = screen().getBoundingClientRect();
    const size = outerSize(w);
    const s = page.scale;
    const minLeft = Math.ceil(-origin.x / s), minTop = Math.ceil(-origin.y / s);
    w.left = Math.max(minLeft, Math.min(w.left, Math.floor((area.width - origin.x) / s) - size.width));
    w.top = Math.max(minTop, Math.min(w.top, Math.floor((area.height - origin.y) / s) - size.height));
    const border = frameBorder(), bar = titleBarHeight();
    const clientLeft = onDevicePixel(origin.x + (w.left + BORDER) * s);
    const clientTop = onDevicePixel(origin.y + (w.top + BORDER + TITLE_BAR) * s);
    w.clientRect = null;
    w.element.style.left = (clientLeft - border) + 'px';
    w.element.style.top = (clientTop - border - bar) + 'px';
  }

  // The window's frame and canvas at the screen's scale: the canvas in whole device pixels,
  // the client area as large as the canvas.
  function sizeWindow(w) {
    w.clientRect = null;
    w.canvas.width = Math.max(1, Math.round(w.clientWidth * page.ratio));
    w.canvas.height = Math.max(1, Math.round(w.clientHeight * page.ratio));
    const width = w.canvas.width / page.dpr, height = w.canvas.height / page.dpr;
    w.canvas.style.width = width + 'px';
    w.canvas.style.height = height + 'px';
    w.client.style.width = width + 'px';
    w.client.style.height = height + 'px';
    const border = frameBorder();
    w.element.style.width = (width + 2 * border) + 'px';
    w.element.style.height = (height + 2 * border + titleBarHeight()) + 'px';
  }

  function restack() {
    page.order.forEach((id, i) => { page.windows.get(id).element.style.zIndex = String(10 + i); });
  }

  // The program is told which window has the keys once the call that changed it has
  // returned (a window opens while the program runs).
  let toldActive = 0;
  function tellActive() {
    if (toldActive === page.active || page.ended) return;
    if (page.windows.has(toldActive)) page.module._panyon_web_activation(toldActive, 0);
    toldActive = page.active;
    if (page.windows.has(toldActive)) page.module._panyon_web_activation(toldActive, 1);
    noteStep();
  }

  function activate(id) {
    page.active = id;
    for (const [wid, w] of page.windows) w.element.classList.toggle('active', wid === id);
    queueMicrotask(tellActive);
  }

  function raise(id) {
    const w = page.windows.get(id);
    if (!w) return;
    if (w.minimized) restore(id);
    page.order = page.order.filter((x) => x !== id).concat([id]);
    restack();
    activate(id);
  }

  function topmostShown() {
    for (let i = page.order.length - 1; i >= 0; --i) {
      const w = page.windows.get(page.order[i]);
      if (w && !w.minimized && !w.closing) return page.order[i];
    }
    return 0;
  }

  function minimize(id) {
    const w = page.windows.get(id);
    if (!w || w.minimized) return;
    w.minimized = true;
    w.element.style.display = 'none';
    const button = make('button', { textContent: w.captionText, onclick: () => raise(id) });
    w.stripButton = button;
    const hadKeys = w.element.contains(document.activeElement);
    document.getElementById('minimized').appendChild(button);
    if (hadKeys) button.focus();
    if (page.active === id) activate(topmostShown());
    relayout();  // the strip may want another line for the button
  }

  function restore(id) {
    const w = page.windows.get(id);
    if (!w || !w.minimized) return;
    w.minimized = false;
    w.element.style.display = '';
    if (w.stripButton) w.stripButton.remove();
    w.stripButton = null;
    relayout();  // places the window inside the screen area as the strip leaves it
  }

  function titleBarDrag(w, bar) {
    bar.addEventListener('pointerdown', (e) => {
      if (e.target.tagName === 'BUTTON' || page.boxUp || page.ended) return;
      e.preventDefault();
      bar.setPointerCapture(e.pointerId);
      const start = { x: e.clientX, y: e.clientY, left: w.left, top: w.top };
      const move = (m) => {
        w.left = start.left + Math.round((m.clientX - start.x) / page.scale);
        w.top = start.top + Math.round((m.clientY - start.y) / page.scale);
        keepInside(w);
      };
      const end = () => {
        bar.removeEventListener('pointermove', move);
        bar.removeEventListener('pointerup', end);
        bar.removeEventListener('pointercancel', end);
      };
      bar.addEventListener('pointermove', move);
      bar.addEventListener('pointerup', end);
      bar.addEventListener('pointercancel', end);
    });
  }

  // A title bar with its caption (the boxes come after it).
  const titleBar = (caption) => make('div', { className: 'titlebar' }, make('span', { className: 'caption', textContent: caption }));

  page.openWindow = function (id, caption, clientWidth, clientHeight, screenLeft, screenTop, flags, icon) {
    const element = make('div', { className: 'window' });
    const w = { id, element, clientWidth, clientHeight, flags, minimized: false, closing: false, captionText: caption,
      left: screenLeft - BORDER, top: screenTop - BORDER - TITLE_BAR, held: 0, touches: new Map(),
      designed: { left: screenLeft, top: screenTop } };
    const bar = titleBar(caption);
    if (icon && page.iconUrl) bar.prepend(make('img', { className: 'icon', src: page.iconUrl, draggable: false }));
    const addBox = (className, title, textContent, onclick) => bar.append(make('button', { className, title, textContent, onclick }));
    if (flags & MINIMIZE_BOX) addBox('minimize', '最小化', '_', () => minimize(id));
    if (flags & CLOSE_BOX) {
      addBox('close', '閉じる', '×', () => {
        if (page.boxUp || page.ended) return;
        page.module._panyon_web_close_request(id);
        noteStep();
      });
    }
    titleBarDrag(w, bar);
    w.captionElement = bar.querySelector('.caption');
    const canvas = make('canvas');
    const client = make('div', { className: 'client' }, canvas);
    element.append(bar, client);
    w.client = client;
    w.canvas = canvas;
    // A desynchronized canvas hands each painted frame straight to the browser's display
    // compositor: the page's own frame (style, layout, commit) is not run for it, and that
    // frame is what a step's repaint cost most of all.
    w.ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
    sizeWindow(w);
    clientInput(w);
    element.addEventListener('pointerdown', () => { if (!page.boxUp && !page.ended) raise(id); }, true);

    page.windows.set(id, w);
    screen().appendChild(element);
    keepInside(w);
    page.order.push(id);
    restack();
    activate(id);
  };

  function removeWindow(id) {
    const w = page.windows.get(id);
    if (!w) return;
    w.element.remove();
    if (w.stripButton) w.stripButton.remove();
    page.windows.delete(id);
    page.order = page.order.filter((x) => x !== id);
    if (page.active === id) activate(topmostShown());
  }

  page.closeWindow = function (id) {
    const w = page.windows.get(id);
    if (!w) return;
    // Behind a message box a window keeps its last look until the box is answered.
    if (page.boxUp) {
      w.closing = true;
      page.pendingCloses.push(id);
      return;
    }
    removeWindow(id);
  };

  page.raiseWindow = raise;

  page.setCaption = function (id, caption) {
    const w = page.windows.get(id);
    if (!w) return;
    w.captionText = caption;
    w.captionElement.textContent = caption;
    if (w.stripButton) w.stripButton.textContent = caption;
  };

  // --- Input --------------------------------------------------------------------------------
  const PRESS = 0, MOVE = 1, RELEASE = 2;
  const LEFT = 1, RIGHT = 2, MIDDLE = 4;
  const buttonCode = (domButton) => (domButton === 0 ? LEFT : domButton === 1 ? MIDDLE : domButton === 2 ? RIGHT : 0);
  const shiftOf = (e) => (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);

  let pointerMoving = false;  // a pointer move is being handed to the program
  let lastMoveAt = -Infinity;  // when the last one was (performance.now())
  // lift: how far above the event's place the program's pointer stands, in CSS pixels.
  function send(w, kind, button, held, e, lift = 0) {
    if (page.boxUp || page.ended || w.closing) return;
    if (kind !== MOVE) deliverMoves();  // what came before a press or release goes first
    const place = clientPlace(w, e, lift);
    pointerMoving = kind === MOVE;
    if (pointerMoving) lastMoveAt = e.timeStamp;
    try {
      page.module._panyon_web_pointer(w.id, kind, button, held, shiftOf(e), place.x, place.y);
    } finally {
      pointerMoving = false;
      noteStep();
    }
  }

  // The mouse's moves reach the program once a display frame, the latest place of each
  // window (as the desktop takes the pointer's place once a frame): a mouse reporting 125
  // or 1000 times a second costs the page what one reporting at the display's rate does.
  // A display frame of the page runs the timers due, then the moves, then paints what all
  // of them changed, once.
  const waitingMoves = new Map();  // window id -> [window, event, buttons held]
  let frameRequested = false;
  let inFrame = false;
  function requestFrame() {
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(displayFrame);
  }
  function displayFrame() {
    frameRequested = false;
    inFrame = true;
    try {
      fireDueTimers();
      deliverMoves();
    } finally {
      inFrame = false;
    }
    if (page.paintPending) paint();
  }
  function queueMove(w, e, held) {
    waitingMoves.set(w.id, [w, e, held]);
    requestFrame();
  }
  function deliverMoves() {
    if (waitingMoves.size === 0) return;
    const moves = [...waitingMoves.values()];
    waitingMoves.clear();
    for (const [w, e, held] of moves) if (page.windows.get(w.id) === w) send(w, MOVE, 0, held, e);
  }

  // A finger would hide the heroine it steers: the pointer the program sees stands 1 cm
  // (CSS centimetres, kept so under a pinch zoom) above the finger, the same for every
  // touch; only a finger put down on a button or a scroll bar presses it where it is.
  function touchLift() {
    const zoom = window.visualViewport ? window.visualViewport.scale : 1;
    return 96 / 2.54 / zoom;
  }
  page.touchLift = touchLift;

  // A finger on the field moves the heroine and holds the left button; a second finger is
  // the right button, which pauses. A finger drawn along the help's text scrolls it, as the
  // wheel does, by as far as it goes.
  // What the program says a finger put down does: steer, press where it is, or scroll.
  const STEERS = 0, SCROLLS = 2, SCROLL_STEP = 16;
  function touchInput(w, e, type) {
    if (type === 'down') {
      if (w.touches.size === 0) {
        const under = clientPlace(w, e, 0);
        const role = page.module._panyon_web_touch_role(w.id, under.x, under.y);
        if (role === SCROLLS) {
          w.touches.set(e.pointerId, { role: 'scroll', y: under.y });
          return;
        }
        const lift = role === STEERS ? touchLift() : 0;
        w.touches.set(e.pointerId, { role: LEFT, lift });
        send(w, MOVE, 0, 0, e, lift);
        send(w, PRESS, LEFT, LEFT, e, lift);
      } else if (![...w.touches.values()].some((t) => t.role === RIGHT || t.role === 'scroll')) {
        const first = [...w.touches.values()][0];
        w.touches.set(e.pointerId, { role: RIGHT, lift: first.lift });
        send(w, PRESS, RIGHT, LEFT | RIGHT, e, first.lift);
      }
      return;
    }
    const touch = w.touches.get(e.pointerId);
    if (touch === undefined) return;
    if (touch.role === 'scroll') {
      const at = clientPlace(w, e, 0);
      if (type === 'move' && at.y !== touch.y) {
        page.module._panyon_web_wheel(w.id, (touch.y - at.y) / SCROLL_STEP, at.x, at.y);
        noteStep();
      }
      touch.y = at.y;
      if (type !== 'move') w.touches.delete(e.pointerId);
      return;
    }
    if (type === 'move') {
      if (touch.role === LEFT) send(w, MOVE, 0, LEFT, e, touch.lift);
      return;
    }
    w.touches.delete(e.pointerId);
    send(w, RELEASE, touch.role, 0, e, touch.lift);
  }

  function clientInput(w) {
    const c = w.client;
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    c.addEventListener('pointerdown', (e) => {
      ensureAudio();
      if (page.boxUp || page.ended) return;
      c.setPointerCapture(e.pointerId);
      if (e.pointerType === 'touch') {
        e.preventDefault();
        touchInput(w, e, 'down');
        return;
      }
      const code = buttonCode(e.button);
      if (code === 0) return;
      if (e.button === 1) e.preventDefault();  // no scrolling by the middle button
      w.held = e.buttons & 7;
      send(w, PRESS, code, w.held, e);
    });
    c.addEventListener('pointermove', (e) => {
      if (e.pointerType === 'touch') {
        touchInput(w, e, 'move');
        return;
      }
      const now = e.buttons & 7;
      // A second button pressed or released while another is held comes as a move.
      if (e.button >= 0 && now !== w.held) {
        const changed = buttonCode(e.button);
        w.held = now;
        if (changed !== 0) send(w, (now & changed) ? PRESS : RELEASE, changed, now, e);
        return;
      }
      queueMove(w, e, now);
    });
    const up = (e) => {
      if (e.pointerType === 'touch') {
        touchInput(w, e, 'up');
        return;
      }
      const code = buttonCode(e.button);
      if (code === 0) return;
      w.held = e.buttons & 7;
      send(w, RELEASE, code, w.held, e);
    };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', (e) => {
      if (e.pointerType === 'touch') touchInput(w, e, 'up');
      else if (w.held) { for (const b of [LEFT, RIGHT, MIDDLE]) if (w.held & b) send(w, RELEASE, b, 0, e); w.held = 0; }
    });
    c.addEventListener('auxclick', (e) => e.preventDefault());
    // The wheel, in steps: a line of a mouse's wheel is one, 16 pixels are one.
    c.addEventListener('wheel', (e) => {
      if (e.ctrlKey || page.boxUp || page.ended) return;  // a pinch of a touch pad zooms the page
      e.preventDefault();
      const place = clientPlace(w, e, 0);
      const steps = e.deltaMode === 1 ? e.deltaY : e.deltaMode === 2 ? 10 * e.deltaY : e.deltaY / SCROLL_STEP;
      page.module._panyon_web_wheel(w.id, steps, place.x, place.y);
      noteStep();
    }, { passive: false });
  }

  // The keys belong to the program's active window, except Escape, which takes them to the
  // page's own buttons (the title bars' boxes, the strip): there Tab, Shift+Tab, Enter and
  // Space do what they do on any page, and Escape or a click on a window gives the keys
  // back. Buttons pressed with the mouse or a finger never keep the keys.
  const PAGE_BUTTONS = '.titlebar button, #strip button';
  const pageButtonFocused = () => {
    const focused = document.activeElement;
    return focused && focused !== document.body && focused.closest && focused.closest(PAGE_BUTTONS) !== null;
  };
  function reachPageButtons() {
    const w = page.windows.get(page.active);
    const first = (w && !w.minimized && w.element.querySelector('.titlebar button')) ||
      document.querySelector('#strip button');
    if (!first) return false;
    first.focus();
    return true;
  }

  function keyEvent(e, down) {
    // The box is answered by its keys, also when the program has ended behind it.
    if (page.boxUp) {
      if (down && (e.key === 'Enter' || e.key === ' ' || e.key === 'Escape')) dismissBox();
      e.preventDefault();
      return;
    }
    if (page.ended) return;
    if (pageButtonFocused()) {
      if (down && e.key === 'Escape') {
        e.preventDefault();
        document.activeElement.blur();
      }
      return;
    }
    if (down && e.key === 'Escape' && !e.repeat && reachPageButtons()) {
      e.preventDefault();
      return;
    }
    const w = page.windows.get(page.active);
    if (!w || w.minimized) return;
    // The browser keeps its own shortcuts; every key still reaches the game.
    const browserKey = e.ctrlKey || e.metaKey || e.key === 'F5' || e.key === 'F11' || e.key === 'F12';
    if (!browserKey) e.preventDefault();
    if (down) ensureAudio();
    page.module.ccall('panyon_web_key', null, ['number', 'string', 'number', 'number'],
      [w.id, e.key, shiftOf(e), down ? 1 : 0]);
    noteStep();
  }

  // --- Painting -----------------------------------------------------------------------------
  // What a handler changed is painted as soon as the handler has returned, once for all of
  // its changes: waiting for an animation frame would make the browser run a frame of the
  // page for every step as well. Pointer moves come with the display frames, as the browser
  // hands them over: what they change is painted in the frame they came with, and while
  // the pointer moves (a move within the last 100 ms) so is whatever else changes until
  // then (a step), in the same display frame, so that the page paints once a frame rather
  // than once for each.
  function paint() {
    page.paintPending = false;
    page.module._panyon_web_paint();
    if (page.titleDrawnAt === null && page.windows.size > 0) {
      page.titleDrawnAt = performance.now();
      afterTitle();
    }
  }
  page.requestPaint = function () {
    if (page.paintPending) return;
    page.paintPending = true;
    if (inFrame) return;  // painted as the frame ends
    if (pointerMoving || performance.now() - lastMoveAt < 100) requestFrame();
    else queueMicrotask(paint);
  };

  function deviceRect(x, y, w, h) {
    const x0 = d(x), y0 = d(y);
    return [x0, y0, d(x + w) - x0, d(y + h) - y0];
  }

  // The clip of the list being drawn, in device pixels (left, top, right, bottom), and the
  // clips it lies inside. Each command is cut to it here, rectangle by rectangle, so that
  // the canvas keeps no clip of its own: saving, clipping and restoring the canvas cost
  // more than the few rectangles and copies they would clip.
  let clip = [0, 0, 0, 0];
  const outerClips = [];
  function fillCut(ctx, x, y, w, h) {
    const x0 = Math.max(d(x), clip[0]), y0 = Math.max(d(y), clip[1]);
    const x1 = Math.min(d(x + w), clip[2]), y1 = Math.min(d(y + h), clip[3]);
    if (x1 > x0 && y1 > y0) ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
  }
  // A bitmap copied with its corner at a device pixel, as much of it as the clip shows.
  function copyCut(ctx, bitmap, x, y) {
    const x0 = Math.max(x, clip[0]), y0 = Math.max(y, clip[1]);
    const x1 = Math.min(x + bitmap.width, clip[2]), y1 = Math.min(y + bitmap.height, clip[3]);
    if (x1 <= x0 || y1 <= y0) return;
    if (x1 - x0 === bitmap.width && y1 - y0 === bitmap.height) ctx.drawImage(bitmap, x, y);
    else ctx.drawImage(bitmap, x0 - x, y0 - y, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
  }

  // What is drawn again and again (the sprites at their sizes, the shots, the captions) is
  // drawn once into a bitmap of its own and then copied: the battle repaints the same few
  // looks twenty times a second. The kept bitmaps are dropped all at once when there are
  // too many (a shrinking picture makes a new size every step).
  const kept = new Map();
  function keptBitmap(key, width, height, draw) {
    let bitmap = kept.get(key);
    if (bitmap === undefined) {
      if (kept.size > 400) kept.clear();
      bitmap = canvasOf(width, height);
      draw(bitmap.getContext('2d'));
      kept.set(key, bitmap);
    }
    return bitmap;
  }

  // Pixel art stays sharp where it grows and is smoothed where it shrinks.
  function drawPicture(ctx, number, x, y, w, h) {
    const picture = page.pictures[number];
    const r = deviceRect(x, y, w, h);
    if (!picture || r[2] <= 0 || r[3] <= 0) return;
    const grows = r[2] >= picture.width && r[3] >= picture.height;
    const bitmap = keptBitmap('p|' + number + '|' + r[2] + '|' + r[3], r[2], r[3], (c) => {
      c.imageSmoothingEnabled = !grows;
      if (!grows) c.imageSmoothingQuality = 'high';
      c.drawImage(picture, 0, 0, r[2], r[3]);
    });
    copyCut(ctx, bitmap, r[0], r[1]);
  }

  function drawOval(ctx, x, y, w, h, fill, outline) {
    const [x0, y0, dw, dh] = deviceRect(x, y, w, h);
    if (dw <= 0 || dh <= 0) return;
    const line = Math.max(1, page.ratio);
    const draw = (c, left, top) => {
      c.beginPath();
      c.ellipse(left + dw / 2, top + dh / 2, Math.max(0, (dw - line) / 2), Math.max(0, (dh - line) / 2), 0, 0, 2 * Math.PI);
      c.fillStyle = rgbCss(fill);
      c.fill();
      c.lineWidth = line;
      c.strokeStyle = rgbCss(outline);
      c.stroke();
    };
    // A large oval (the game-over ellipse) is drawn where it is, inside the clip; small
    // ones are kept.
    if (dw * dh > 64 * 64 * page.ratio * page.ratio) {
      if (clip[2] <= clip[0] || clip[3] <= clip[1]) return;
      ctx.save();
      ctx.beginPath();
      ctx.rect(clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1]);
      ctx.clip();
      draw(ctx, x0, y0);
      ctx.restore();
      return;
    }
    copyCut(ctx, keptBitmap('o|' + dw + '|' + dh + '|' + fill + '|' + outline + '|' + line, dw, dh,
      (c) => draw(c, 0, 0)), x0, y0);
  }

  // The program's lines of text by number, each read out of its memory once for the
  // numbering it belongs to (a new generation numbers them afresh), with its bitmaps by
  // colour at the present scale.
  let runGeneration = null;
  let runs = [];
  function textRun(number) {
    let run = runs[number];
    if (run === undefined) {
      const m = page.module;
      const at = m._panyon_web_text_run(number) >> 2;
      const [text, textLength, font, fontLength, underline] = m.HEAP32.subarray(at, at + 5);
      run = { text: UTF8ToText(text, textLength), font: UTF8ToText(font, fontLength), underline, bitmaps: new Map() };
      runs[number] = run;
    }
    return run;
  }
  const utf8 = new TextDecoder();
  function UTF8ToText(address, length) { return utf8.decode(page.module.HEAPU8.subarray(address, address + length)); }

  function drawText(ctx, number, x, y, rgb) {
    const run = textRun(number);
    let bitmap = run.bitmaps.get(rgb);
    if (bitmap === undefined || bitmap.ratio !== page.ratio) {
      // Laid out once, when the line is first drawn into its bitmap in a colour.
      const f = deviceFont(run.font);
      const metrics = fontMetrics(f.css);
      const ascent = Math.round(metrics.ascent);
      measureContext.font = f.css;
      const measured = measureContext.measureText(run.text);
      const width = Math.ceil(Math.max(measured.width, measured.actualBoundingBoxRight)) + Math.ceil(f.px / 4);
      const left = Math.ceil(Math.max(0, measured.actualBoundingBoxLeft));
      const height = ascent + Math.ceil(Math.max(metrics.descent, measured.actualBoundingBoxDescent)) + 2;
      bitmap = canvasOf(width + left, height);
      const c = bitmap.getContext('2d');
      c.font = f.css;
      c.fillStyle = rgbCss(rgb);
      c.textBaseline = 'alphabetic';
      c.fillText(run.text, left, ascent);
      if (run.underline) {
        // The gothics' own underline: 246/2048 of the size below the baseline, 104/2048 thick.
        const thickness = Math.max(1, Math.round(f.px * 104 / 2048));
        c.fillRect(left, ascent + Math.round(f.px * 246 / 2048) + 1, Math.round(measured.width), thickness);
      }
      bitmap.inkLeft = left;
      bitmap.ratio = page.ratio;
      run.bitmaps.set(rgb, bitmap);
    }
    copyCut(ctx, bitmap, d(x) - bitmap.inkLeft, d(y));
  }

  // A dotted edge: every other design pixel, the one at the top-left corner clear.
  function drawDots(ctx, x, y, w, h, rgb) {
    ctx.fillStyle = rgbCss(rgb);
    const dot = (i, j) => fillCut(ctx, x + i, y + j, 1, 1);
    for (let i = 1; i < w; i += 2) dot(i, 0);
    for (let i = (h - 1) % 2 === 0 ? 1 : 0; i < w; i += 2) dot(i, h - 1);
    for (let j = 1; j < h; j += 2) dot(0, j);
    for (let j = (w - 1) % 2 === 0 ? 1 : 0; j < h; j += 2) dot(w - 1, j);
  }

  // A checkerboard of design pixels (a scroll bar's track), counted from the client
  // area's corner, as one pattern per look.
  const checkers = new Map();
  function fillChecker(ctx, x, y, w, h, even, odd) {
    const cell = Math.max(1, Math.round(page.ratio));
    const key = cell + '|' + even + '|' + odd;
    let pattern = checkers.get(key);
    if (pattern === undefined) {
      const tile = canvasOf(2 * cell, 2 * cell);
      const c = tile.getContext('2d');
      c.fillStyle = rgbCss(odd);
      c.fillRect(0, 0, 2 * cell, 2 * cell);
      c.fillStyle = rgbCss(even);
      c.fillRect(0, 0, cell, cell);
      c.fillRect(cell, cell, cell, cell);
      pattern = ctx.createPattern(tile, 'repeat');
      checkers.set(key, pattern);
    }
    ctx.fillStyle = pattern;
    fillCut(ctx, x, y, w, h);
  }

  // The program's frame: for every window that changed, a head of eight words (the window,
  // how many commands follow) and then its draw list, eight words a command (the operation,
  // a rectangle in design pixels, two colours and a picture or a line of text; a text's
  // place is two floats), read where it lies in the program's memory.
  const FILL = 1, EDGE = 2, IMAGE = 3, OVAL = 4, TEXT = 5, CLIP = 6, UNCLIP = 7, DOTS = 8, CHECKER = 9, WORDS = 8;
  let floats = null;
  page.drawFrame = function (address, words, generation) {
    const heap = page.module.HEAP32;
    if (floats === null || floats.buffer !== heap.buffer) floats = new Float32Array(heap.buffer);
    if (generation !== runGeneration) { runGeneration = generation; runs = []; }
    for (let at = address >> 2, end = at + words; at < end;) {
      const win = page.windows.get(heap[at]), count = heap[at + 1];
      at += WORDS;
      if (win) drawList(win.ctx, heap, at, count);
      at += count * WORDS;
    }
  };
  function drawList(ctx, w, at, count) {
    clip = [0, 0, ctx.canvas.width, ctx.canvas.height];
    outerClips.length = 0;
    for (let end = at + count * WORDS; at < end; at += WORDS) {
      const x = w[at + 1], y = w[at + 2], width = w[at + 3], height = w[at + 4], a = w[at + 5] >>> 0, b = w[at + 6] >>> 0;
      switch (w[at]) {
        case FILL:
          ctx.fillStyle = rgbCss(a);
          fillCut(ctx, x, y, width, height);
          break;
        case EDGE:
          ctx.fillStyle = rgbCss(a);
          fillCut(ctx, x, y, width, 1);
          fillCut(ctx, x, y, 1, height);
          ctx.fillStyle = rgbCss(b);
          fillCut(ctx, x, y + height - 1, width, 1);
          fillCut(ctx, x + width - 1, y, 1, height);
          break;
        case IMAGE: drawPicture(ctx, w[at + 7], x, y, width, height); break;
        case OVAL: drawOval(ctx, x, y, width, height, a, b); break;
        case TEXT: drawText(ctx, w[at + 7], floats[at + 1], floats[at + 2], a); break;
        case CLIP:
          outerClips.push(clip);
          clip = [Math.max(d(x), clip[0]), Math.max(d(y), clip[1]), Math.min(d(x + width), clip[2]),
            Math.min(d(y + height), clip[3])];
          break;
        case UNCLIP: clip = outerClips.pop() || clip; break;
        case DOTS: drawDots(ctx, x, y, width, height, a); break;
        case CHECKER: fillChecker(ctx, x, y, width, height, a, b); break;
      }
    }
  }

  // --- Services -----------------------------------------------------------------------------
  // The program's clock and its one timer, the clock's wake-up, stand still while the page
  // is hidden: the clock reads what it read when the page was hidden, and the wake-up waits
  // with what was left of its delay until the page is shown.
  let hiddenSince = null;  // performance.now() when the page was hidden
  let hiddenFor = 0;       // how long the page has been hidden, in all
  let wake = null;         // the wake-up: {handle, due} when armed, {left} while hidden
  page.clock = function () { return (hiddenSince === null ? performance.now() : hiddenSince) - hiddenFor; };
  page.timerRunning = () => wake !== null && wake.handle !== undefined;

  function armWake(delay) { wake = { handle: setTimeout(wakeDue, delay), due: page.clock() + delay }; }
  function wakeDue() {
    wake = null;
    page.timerEvents++;
    page.module._panyon_web_timer();
    noteStep();
  }
  // Whether the call into the program that has just returned ran a step of the battle, and
  // when: every call that hands the program its timer or an input notes it. A step runs in
  // the clock's wake-up, or in an input that comes once the step is due, which meets the
  // timers due by its moment first: while the pointer moves, many steps run in the
  // display frame's moves.
  function noteStep() {
    const tick = page.module._panyon_web_last_tick();
    if (tick === page.lastTickSeen) return;
    page.lastTickSeen = tick;
    page.stepTimes.push(performance.now());
    page.stepTicks.push(tick);
    if (page.stepTimes.length > 20000) {
      page.stepTimes.splice(0, 10000);
      page.stepTicks.splice(0, 10000);
    }
  }
  // While the pointer moves, the browser runs a display frame for it about every 16 ms
  // and puts timers behind its frames: a wake-up that is due comes at the start of the
  // frame, before the moves, rather than after it.
  function fireDueTimers() {
    if (!page.timerRunning() || wake.due > page.clock()) return;
    clearTimeout(wake.handle);
    wakeDue();
  }
  page.setTimer = function (delay) {
    page.clearTimer();
    if (hiddenSince !== null) wake = { left: delay };
    else armWake(delay);
  };
  page.clearTimer = function () {
    if (page.timerRunning()) clearTimeout(wake.handle);
    wake = null;
  };

  // Hidden, the page pauses a running battle as the right button does, so that the player
  // comes back to it paused, and then lets time stand still for the program.
  function visibilityChanged() {
    if (document.visibilityState === 'hidden') {
      if (hiddenSince !== null || page.ended) return;
      if (!page.boxUp) page.module._panyon_web_page_hidden();
      hiddenSince = performance.now();
      if (page.timerRunning()) {
        clearTimeout(wake.handle);
        wake = { left: Math.max(0, wake.due - page.clock()) };
      }
    } else if (hiddenSince !== null) {
      hiddenFor += performance.now() - hiddenSince;
      hiddenSince = null;
      if (wake !== null) armWake(wake.left);
    }
  }

  // The system beep: a short soft tone. A browser lets a page sound only after the player's
  // first press or key, so a beep that comes before it waits and sounds then. Between
  // beeps the page holds no audio at all: the context is closed a moment after the last
  // tone, as a context kept open, even suspended, keeps the browser's audio threads
  // running (Firefox's), and a new one is made for the next tone. Where no tone can sound
  // (no Web Audio, no sound device) the strip says so.
  let audio = null;          // the open AudioContext, between a tone and its closing
  let allowed = false;       // the player has pressed or typed: the page may sound
  let waitingBeep = false;   // a beep came before that
  let sounding = 0;          // tones started and not yet ended
  let closing = 0;           // the timeout that closes the context
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  page.audioOpen = () => audio !== null;

  function ensureAudio() {
    if (allowed) return;
    allowed = true;
    if (waitingBeep) {
      waitingBeep = false;
      tone();
    }
  }

  function noSound(why) {
    if (page.silent) return;
    page.silent = why;
    const note = make('div', { id: 'no-sound', textContent: '音が出せません（No sound）', title: why });
    document.getElementById('strip').insertBefore(note, document.getElementById('guide-toggle'));
    relayout();
  }

  function closeAudio() {
    closing = 0;
    if (audio === null || sounding > 0) return;
    const done = audio;
    audio = null;
    done.close().catch(() => {});
  }

  function tone() {
    if (page.silent) return;  // the strip says so; no context is made for nothing
    if (!AudioContextType) {
      noSound('this browser has no Web Audio');
      return;
    }
    if (audio === null) {
      try {
        audio = new AudioContextType();
      } catch (error) {
        noSound(String(error));
        return;
      }
    }
    clearTimeout(closing);
    closing = 0;
    const context = audio;
    sounding++;
    const play = () => {
      const t = context.currentTime;
      const oscillator = context.createOscillator();
      const gain = context.createGain();
      oscillator.type = 'sine';
      oscillator.frequency.value = 880;
      gain.gain.setValueAtTime(0.0001, t);
      gain.gain.exponentialRampToValueAtTime(0.12, t + 0.01);
      gain.gain.exponentialRampToValueAtTime(0.0001, t + 0.12);
      oscillator.connect(gain).connect(context.destination);
      oscillator.addEventListener('ended', ended);
      oscillator.start(t);
      oscillator.stop(t + 0.13);
      page.tones++;
    };
    let over = false;
    function ended() {
      if (over) return;
      over = true;
      sounding--;
      if (sounding === 0 && audio === context && !closing) closing = setTimeout(closeAudio, 1000);
    }
    if (context.state === 'running') {
      play();
      return;
    }
    // A new context starts suspended until the browser lets it run.
    const late = setTimeout(() => {
      noSound('the audio output did not start');
      ended();
    }, 2000);
    context.resume().then(() => {
      clearTimeout(late);
      if (!over) play();
    }, (error) => {
      clearTimeout(late);
      noSound(String(error));
      ended();
    });
  }

  page.beep = function () {
    page.beeps++;
    if (allowed) tone();
    else waitingBeep = true;
  };

  function dismissBox() {
    if (!page.boxUp) return;
    page.boxUp = false;
    document.getElementById('message').replaceChildren();
    for (const id of page.pendingCloses) removeWindow(id);
    page.pendingCloses = [];
    if (page.pendingQuit !== null) showEnd(page.pendingQuit);
  }

  page.messageBox = function (text, title, owner) {
    page.messageBoxes.push({ text, title });
    page.boxUp = true;
    const holder = document.getElementById('message');
    const cover = make('div', { className: 'modal-cover', onpointerdown: (e) => e.preventDefault(),
      oncontextmenu: (e) => e.preventDefault() });
    const ok = make('button', { textContent: 'OK', onclick: dismissBox });
    const content = make('div', {}, make('div', { className: 'body', textContent: text }),
      make('div', { className: 'buttons' }, ok));
    content.style.marginTop = TITLE_BAR + 'px';
    const box = make('div', { className: 'window active msgbox' }, titleBar(title), content);
    box.setAttribute('role', 'dialog');
    holder.append(cover, box);
    // Over the middle of its owner window, else of the screen area.
    const ownerWindow = page.windows.get(owner);
    const area = (ownerWindow ? ownerWindow.element : screen()).getBoundingClientRect();
    const r = box.getBoundingClientRect();
    const limit = screen().getBoundingClientRect();
    box.style.left = Math.max(0, Math.min(Math.round(area.left + (area.width - r.width) / 2), limit.width - r.width)) + 'px';
    box.style.top = Math.max(0, Math.min(Math.round(area.top + (area.height - r.height) / 2), limit.height - r.height)) + 'px';
    ok.focus();
  };

  function showEnd(status) {
    page.endStatus = status;
    for (const id of [...page.windows.keys()]) removeWindow(id);
    const ended = make('div', { className: 'ended' },
      make('div', { textContent: status === 0 ? 'ぱにょんげえむは終わりました。' : 'ぱにょんげえむはエラーで終わりました。' }),
      make('button', { textContent: 'もう一度はじめる', onclick: () => location.reload() }));
    ended.setAttribute('role', 'status');
    screen().appendChild(ended);
  }

  page.quit = function (status) {
    page.ended = true;
    page.clearTimer();
    if (page.boxUp) page.pendingQuit = status;
    else showEnd(status);
  };

  // --- Start --------------------------------------------------------------------------------
  // A new devicePixelRatio (zoom, another screen) or a new size of the screen area: the
  // windows are placed and drawn again at the new scale.
  page.stripChanged = () => relayout();
  function relayout() {
    page.dpr = window.devicePixelRatio || 1;
    const rescaled = fitScreen();
    if (rescaled) { kept.clear(); runs = []; }
    for (const w of page.windows.values()) {
      if (rescaled) {
        sizeWindow(w);
        page.module._panyon_web_invalidate(w.id);
      }
      if (!w.minimized) keepInside(w);
    }
  }
  function watchPixelRatio() {
    const query = matchMedia('(resolution: ' + page.dpr + 'dppx)');
    query.addEventListener('change', () => {
      relayout();
      watchPixelRatio();
    }, { once: true });
  }

  async function decodePictures(module) {
    const size = module._malloc(4);
    const count = module._panyon_web_picture_count();
    const decoding = [];
    for (let number = 0; number < count; number++) {
      const name = module.UTF8ToString(module._panyon_web_picture(number, size));
      const bytes = module._panyon_web_picture_bytes(number);
      const blob = new Blob([module.HEAPU8.slice(bytes, bytes + module.HEAP32[size >> 2])],
        { type: name.startsWith('icon') ? 'image/x-icon' : 'image/bmp' });
      if (name === 'iconHeroine') page.iconUrl = URL.createObjectURL(blob);
      decoding.push(createImageBitmap(blob).then((bitmap) => { page.pictures[number] = bitmap; }));
    }
    await Promise.all(decoding);
    module._free(size);
  }

  // The "?" in the strip shows and hides the key to the game in English, over the screen.
  function watchGuideToggle() {
    const toggle = document.getElementById('guide-toggle');
    const guide = document.getElementById('guide');
    toggle.addEventListener('click', () => {
      guide.hidden = !guide.hidden;
      toggle.setAttribute('aria-expanded', String(!guide.hidden));
    });
  }

  function loadFonts(list) {
    return Promise.all(list.map(([family, url]) => {
      const face = new FontFace(family, 'url(' + url + ')');
      document.fonts.add(face);  // document.fonts.ready waits for it from now on
      return face.load();
    }));
  }

  // Once the title is drawn: the rest of the fonts, and the service worker that keeps the
  // site for starts without a network (page.offline tells the tests how far it got).
  page.offline = 'none';
  // Each start asks the host whether the site has changed (the browser asks too, as soon as
  // the page is opened); a new version is fetched while this one runs, takes over the page
  // once it is kept whole, and the next start runs it. 'updated': a new version is kept. It
  // is watched from the first line run, since on a slow machine the browser's own asking may
  // have kept it before the title is drawn.
  let newerKept = false;
  if ('serviceWorker' in navigator && navigator.serviceWorker.controller !== null) {
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      newerKept = true;
      if (page.offline !== 'none' && page.offline !== 'refused') page.offline = 'updated';
    });
  }
  function afterTitle() {
    const loading = document.getElementById('loading');
    if (loading) loading.remove();
    loadFonts(LATER_FONTS).catch((error) => panyonFailure.say('load', error));
    if ('serviceWorker' in navigator && window.isSecureContext) {
      page.offline = newerKept ? 'updated' : 'registering';
      navigator.serviceWorker.register('service-worker.js').then((registration) => {
        registration.update().catch(() => {});
        return navigator.serviceWorker.ready;
      }).then(() => { if (page.offline === 'registering') page.offline = newerKept ? 'updated' : 'ready'; },
        () => { page.offline = 'refused'; });
    }
  }

  page.start = async function () {
    watchGuideToggle();
    let module;
    try {
      const fonts = loadFonts(FONTS);
      module = await createPanyonGame({ onAbort: (what) => panyonFailure.say(page.module ? 'crash' : 'load', what) });
      await Promise.all([fonts, decodePictures(module)]);
    } catch (error) {
      // A file that did not come, or came as something else (a host's error page).
      panyonFailure.say('load', error && error.message ? error.message : error);
      return;
    }
    page.module = module;
    BORDER = module._panyon_web_border_pixels();
    TITLE_BAR = module._panyon_web_title_bar_pixels();
    page.frameMetrics = { border: BORDER, titleBar: TITLE_BAR };
    document.addEventListener('keydown', (e) => keyEvent(e, true));
    document.addEventListener('keyup', (e) => keyEvent(e, false));
    document.addEventListener('contextmenu', (e) => e.preventDefault());
    document.addEventListener('mousedown', (e) => { if (e.target.closest && e.target.closest(PAGE_BUTTONS)) e.preventDefault(); },
      true);
    window.addEventListener('resize', relayout);
    document.addEventListener('visibilitychange', visibilityChanged);
    watchPixelRatio();
    // A session, recorded, or a replay the page was given (replays.js).
    panyonReplays.start(module);
  };

  return page;
})();
