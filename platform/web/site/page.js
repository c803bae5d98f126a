// The page of the game: a small desktop on which the WebAssembly program's windows live.
//
// The program (panyongame.js and .wasm, the rules and the browser backend) decides what
// every window shows and what every input does; this script only keeps the windows of the
// page (title bars, places, stacking, focus, minimizing), paints what the program asks on
// each window's canvas, and hands every pointer, key and close event to the program as it
// comes. Lengths are CSS pixels of a window's client area, 15 twips each.
'use strict';

var panyonPage = (function () {
  const TITLE_BAR = 21;
  const BORDER = 3;
  const PICTURES = ['picHeroineFront', 'picHeroineLeft', 'picHeroineRight', 'picHeroineHit', 'picEnemy0',
    'picEnemy1', 'picEnemy2', 'picEnemy3', 'iconHeroine'];
  const FONTS = [['PanyonPGothic', 'fonts/panyon-pgothic.woff2'], ['PanyonGothic', 'fonts/panyon-gothic.woff2'],
    ['PanyonHelpBrush', 'fonts/panyon-help-brush.woff2']];
  const SYSTEM_MENU = 1, CLOSE_BOX = 2, MINIMIZE_BOX = 4;

  const page = {
    module: null,
    windows: new Map(),   // id -> window of the page
    order: [],            // ids, bottom to top
    active: 0,
    dpr: window.devicePixelRatio || 1,
    pictures: new Map(),  // resource name -> ImageBitmap
    iconUrl: '',
    timers: new Map(),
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
  const rgbCss = (rgb) => '#' + (rgb >>> 0).toString(16).padStart(6, '0');
  const d = (v) => Math.round(v * page.dpr);

  // --- Text ---------------------------------------------------------------------------------
  const measureContext = document.createElement('canvas').getContext('2d');
  const widths = new Map();
  const lineHeights = new Map();
  const deviceFonts = new Map();

  function deviceFont(font) {
    const key = page.dpr + '|' + font;
    let found = deviceFonts.get(key);
    if (found === undefined) {
      const px = Number(/(\d+)px/.exec(font)[1]);
      found = { css: font.replace(/\d+px/, (px * page.dpr) + 'px'), px: px * page.dpr };
      deviceFonts.set(key, found);
    }
    return found;
  }

  function fontMetrics(font) {
    measureContext.font = font;
    const m = measureContext.measureText('');
    return { ascent: m.fontBoundingBoxAscent, descent: m.fontBoundingBoxDescent };
  }

  // Width of a line: its advance, or as far as its ink reaches if that is further (an
  // italic line leans past its advance).
  page.textWidth = function (text, font) {
    if (text === '') return 0;
    const key = font + '|' + text;
    let width = widths.get(key);
    if (width === undefined) {
      measureContext.font = font;
      const m = measureContext.measureText(text);
      width = Math.max(Math.round(m.width), Math.ceil(m.actualBoundingBoxRight));
      if (widths.size > 2048) widths.clear();
      widths.set(key, width);
    }
    return width;
  };

  page.lineHeight = function (font) {
    let height = lineHeights.get(font);
    if (height === undefined) {
      const m = fontMetrics(font);
      height = Math.round(m.ascent) + Math.round(m.descent);
      lineHeights.set(font, height);
    }
    return height;
  };

  // --- Windows ------------------------------------------------------------------------------
  function outerSize(w) {
    return { width: w.clientWidth + 2 * BORDER, height: w.clientHeight + 2 * BORDER + TITLE_BAR };
  }

  // A window stays inside the screen area; one larger than it keeps its title bar in view.
  function keepInside(w) {
    const area = screen().getBoundingClientRect();
    const size = outerSize(w);
    w.left = Math.max(0, Math.min(w.left, Math.floor(area.width) - size.width));
    w.top = Math.max(0, Math.min(w.top, Math.floor(area.height) - size.height));
    // The client area starts on a whole device pixel, so that its canvas lies on the
    // screen's pixels one to one at any devicePixelRatio (1.5 puts a CSS pixel on halves):
    // the nearest such place that layout can hold (it counts in 64ths of a CSS pixel).
    const snap = (v) => {
      for (let step = 0; step <= 256; step++) {
        for (const p of [v + step / 64, v - step / 64]) {
          const device = p * page.dpr;
          if (Math.abs(device - Math.round(device)) < 1e-6) return p;
        }
      }
      return v;
    };
    w.element.style.left = (snap(w.left + BORDER) - BORDER) + 'px';
    w.element.style.top = (snap(w.top + BORDER + TITLE_BAR) - BORDER - TITLE_BAR) + 'px';
  }

  function restack() {
    page.order.forEach((id, i) => { page.windows.get(id).element.style.zIndex = String(10 + i); });
  }

  function activate(id) {
    page.active = id;
    for (const [wid, w] of page.windows) w.element.classList.toggle('active', wid === id);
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
    const button = document.createElement('button');
    button.textContent = w.captionText;
    button.addEventListener('click', () => raise(id));
    w.stripButton = button;
    document.getElementById('minimized').appendChild(button);
    if (page.active === id) activate(topmostShown());
  }

  function restore(id) {
    const w = page.windows.get(id);
    if (!w || !w.minimized) return;
    w.minimized = false;
    w.element.style.display = '';
    if (w.stripButton) w.stripButton.remove();
    w.stripButton = null;
    keepInside(w);
  }

  function sizeCanvas(w) {
    w.canvas.width = Math.round(w.clientWidth * page.dpr);
    w.canvas.height = Math.round(w.clientHeight * page.dpr);
    w.canvas.style.width = (w.canvas.width / page.dpr) + 'px';
    w.canvas.style.height = (w.canvas.height / page.dpr) + 'px';
  }

  function titleBarDrag(w, bar) {
    bar.addEventListener('pointerdown', (e) => {
      if (e.target.tagName === 'BUTTON' || page.boxUp || page.ended) return;
      e.preventDefault();
      bar.setPointerCapture(e.pointerId);
      const start = { x: e.clientX, y: e.clientY, left: w.left, top: w.top };
      const move = (m) => {
        w.left = start.left + Math.round(m.clientX - start.x);
        w.top = start.top + Math.round(m.clientY - start.y);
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

  page.openWindow = function (id, caption, clientWidth, clientHeight, screenLeft, screenTop, flags, icon) {
    const element = document.createElement('div');
    element.className = 'window';
    const w = { id, element, clientWidth, clientHeight, flags, minimized: false, closing: false, captionText: caption,
      left: screenLeft - BORDER, top: screenTop - BORDER - TITLE_BAR, held: 0, touches: new Map(), clip: 0 };
    const size = outerSize(w);
    element.style.width = size.width + 'px';
    element.style.height = size.height + 'px';

    const bar = document.createElement('div');
    bar.className = 'titlebar';
    if (icon && page.iconUrl) {
      const img = document.createElement('img');
      img.className = 'icon';
      img.src = page.iconUrl;
      img.draggable = false;
      bar.appendChild(img);
    }
    const text = document.createElement('span');
    text.className = 'caption';
    text.textContent = caption;
    bar.appendChild(text);
    const addBox = (className, title, text, onClick) => {
      const button = document.createElement('button');
      button.className = className;
      button.title = title;
      button.textContent = text;
      button.addEventListener('click', onClick);
      bar.appendChild(button);
    };
    if (flags & MINIMIZE_BOX) addBox('minimize', '最小化', '_', () => minimize(id));
    if (flags & CLOSE_BOX) {
      addBox('close', '閉じる', '×', () => { if (!page.boxUp && !page.ended) page.module._panyon_web_close_request(id); });
    }
    titleBarDrag(w, bar);
    w.captionElement = text;
    element.appendChild(bar);

    const client = document.createElement('div');
    client.className = 'client';
    client.style.width = clientWidth + 'px';
    client.style.height = clientHeight + 'px';
    const canvas = document.createElement('canvas');
    client.appendChild(canvas);
    element.appendChild(client);
    w.client = client;
    w.canvas = canvas;
    // A desynchronized canvas hands each painted frame straight to the browser's display
    // compositor: the page's own frame (style, layout, commit) is not run for it, and that
    // frame is what a step's repaint cost most of all.
    w.ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
    sizeCanvas(w);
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

  page.raiseWindow = function (id) { raise(id); };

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
  function send(w, kind, button, held, e) {
    if (page.boxUp || page.ended || w.closing) return;
    const r = w.client.getBoundingClientRect();
    pointerMoving = kind === MOVE;
    try {
      page.module._panyon_web_pointer(w.id, kind, button, held, shiftOf(e), e.clientX - r.left, e.clientY - r.top);
    } finally {
      pointerMoving = false;
    }
  }

  // A finger on the field moves the heroine and holds the left button; a second finger is
  // the right button, which pauses.
  function touchInput(w, e, type) {
    if (type === 'down') {
      if (w.touches.size === 0) {
        w.touches.set(e.pointerId, LEFT);
        send(w, MOVE, 0, 0, e);
        send(w, PRESS, LEFT, LEFT, e);
      } else if (![...w.touches.values()].includes(RIGHT)) {
        w.touches.set(e.pointerId, RIGHT);
        send(w, PRESS, RIGHT, LEFT | RIGHT, e);
      }
      return;
    }
    const role = w.touches.get(e.pointerId);
    if (role === undefined) return;
    if (type === 'move') {
      if (role === LEFT) send(w, MOVE, 0, LEFT, e);
      return;
    }
    w.touches.delete(e.pointerId);
    send(w, RELEASE, role, 0, e);
  }

  function clientInput(w) {
    const c = w.client;
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    c.addEventListener('pointerdown', (e) => {
      if (e.target.closest('.richtext') && e.offsetX >= e.target.clientWidth) return;  // its scroll bar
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
      send(w, MOVE, 0, now, e);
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
  }

  function keyEvent(e, down) {
    // The box is answered by its keys, also when the program has ended behind it.
    if (page.boxUp) {
      if (down && (e.key === 'Enter' || e.key === ' ' || e.key === 'Escape')) dismissBox();
      e.preventDefault();
      return;
    }
    if (page.ended) return;
    const w = page.windows.get(page.active);
    if (!w || w.minimized) return;
    // The browser keeps its own shortcuts; every key still reaches the game.
    const browserKey = e.ctrlKey || e.metaKey || e.key === 'F5' || e.key === 'F11' || e.key === 'F12';
    if (!browserKey) e.preventDefault();
    if (down) ensureAudio();
    page.module.ccall('panyon_web_key', null, ['number', 'string', 'number', 'number'],
      [w.id, e.key, shiftOf(e), down ? 1 : 0]);
  }

  // --- Painting -----------------------------------------------------------------------------
  // What a handler changed is painted as soon as the handler has returned, once for all of
  // its changes: waiting for an animation frame would make the browser run a frame of the
  // page for every step as well. Pointer moves come with the display frames, as the browser
  // hands them over: what they change is painted in the frame they came with, together with
  // whatever else changes until then (a step), rather than once for each.
  function paint() {
    page.paintPending = false;
    page.module._panyon_web_paint();
    if (page.titleDrawnAt === null && page.windows.size > 0) page.titleDrawnAt = performance.now();
  }
  page.requestPaint = function () {
    if (page.paintPending) return;
    page.paintPending = true;
    if (pointerMoving) requestAnimationFrame(paint);
    else queueMicrotask(paint);
  };

  function deviceRect(x, y, w, h) {
    const x0 = d(x), y0 = d(y);
    return [x0, y0, d(x + w) - x0, d(y + h) - y0];
  }

  page.paintBegin = function (id, x, y, w, h) {
    const win = page.windows.get(id);
    const ctx = win.ctx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(...deviceRect(x, y, w, h));
    ctx.clip();
  };
  page.paintEnd = function (id) { page.windows.get(id).ctx.restore(); };

  page.fillRect = function (id, x, y, w, h, rgb) {
    const ctx = page.windows.get(id).ctx;
    ctx.fillStyle = rgbCss(rgb);
    ctx.fillRect(...deviceRect(x, y, w, h));
  };

  // What is drawn again and again (the sprites at their sizes, the shots, the captions) is
  // drawn once into a bitmap of its own and then copied: the battle repaints the same few
  // looks twenty times a second. The kept bitmaps are dropped all at once when there are
  // too many (a shrinking picture makes a new size every step).
  const kept = new Map();
  function keptBitmap(key, width, height, draw) {
    let bitmap = kept.get(key);
    if (bitmap === undefined) {
      if (kept.size > 400) kept.clear();
      bitmap = document.createElement('canvas');
      bitmap.width = Math.max(1, width);
      bitmap.height = Math.max(1, height);
      draw(bitmap.getContext('2d'));
      kept.set(key, bitmap);
    }
    return bitmap;
  }

  // Pixel art stays sharp where it grows and is smoothed where it shrinks.
  page.drawPicture = function (id, name, x, y, w, h) {
    const picture = page.pictures.get(name);
    if (!picture) return;
    const ctx = page.windows.get(id).ctx;
    const r = deviceRect(x, y, w, h);
    if (r[2] <= 0 || r[3] <= 0) return;
    const grows = r[2] >= picture.width && r[3] >= picture.height;
    const bitmap = keptBitmap('p|' + name + '|' + r[2] + '|' + r[3], r[2], r[3], (c) => {
      c.imageSmoothingEnabled = !grows;
      if (!grows) c.imageSmoothingQuality = 'high';
      c.drawImage(picture, 0, 0, r[2], r[3]);
    });
    ctx.drawImage(bitmap, r[0], r[1]);
  };

  page.drawOval = function (id, x, y, w, h, fill, outline) {
    const ctx = page.windows.get(id).ctx;
    const [x0, y0, dw, dh] = deviceRect(x, y, w, h);
    if (dw <= 0 || dh <= 0) return;
    const line = Math.max(1, page.dpr);
    const draw = (c, left, top) => {
      c.beginPath();
      c.ellipse(left + dw / 2, top + dh / 2, Math.max(0, (dw - line) / 2), Math.max(0, (dh - line) / 2), 0, 0, 2 * Math.PI);
      c.fillStyle = rgbCss(fill);
      c.fill();
      c.lineWidth = line;
      c.strokeStyle = rgbCss(outline);
      c.stroke();
    };
    // A large oval (the game-over ellipse) is drawn where it is; small ones are kept.
    if (dw * dh > 64 * 64 * page.dpr * page.dpr) {
      draw(ctx, x0, y0);
      return;
    }
    ctx.drawImage(keptBitmap('o|' + dw + '|' + dh + '|' + fill + '|' + outline + '|' + line, dw, dh,
      (c) => draw(c, 0, 0)), x0, y0);
  };

  page.drawText = function (id, text, font, x, y, rgb, underline) {
    if (text === '') return;
    const ctx = page.windows.get(id).ctx;
    const f = deviceFont(font);
    const key = 't|' + f.css + '|' + rgb + '|' + underline + '|' + text;
    let bitmap = kept.get(key);
    if (bitmap === undefined) {
      // Measured once, when the line is first drawn into its bitmap.
      const metrics = fontMetrics(f.css);
      const ascent = Math.round(metrics.ascent);
      measureContext.font = f.css;
      const measured = measureContext.measureText(text);
      const width = Math.ceil(Math.max(measured.width, measured.actualBoundingBoxRight)) + Math.ceil(f.px / 4);
      const left = Math.ceil(Math.max(0, measured.actualBoundingBoxLeft));
      const height = ascent + Math.ceil(Math.max(metrics.descent, measured.actualBoundingBoxDescent)) + 2;
      bitmap = keptBitmap(key, width + left, height, (c) => {
        c.font = f.css;
        c.fillStyle = rgbCss(rgb);
        c.textBaseline = 'alphabetic';
        c.fillText(text, left, ascent);
        if (underline) {
          // The gothics' own underline: 246/2048 of the size below the baseline, 104/2048 thick.
          const thickness = Math.max(1, Math.round(f.px * 104 / 2048));
          c.fillRect(left, ascent + Math.round(f.px * 246 / 2048) + 1, Math.round(measured.width), thickness);
        }
      });
      bitmap.inkLeft = left;
    }
    ctx.drawImage(bitmap, d(x) - bitmap.inkLeft, d(y));
  };

  page.drawFocus = function (id, x, y, w, h) {
    const ctx = page.windows.get(id).ctx;
    const [x0, y0, dw, dh] = deviceRect(x, y, w, h);
    const step = Math.max(1, Math.round(page.dpr));
    ctx.fillStyle = '#000000';
    for (let i = 0; i < dw; i += 2 * step) { ctx.fillRect(x0 + i, y0, step, step); ctx.fillRect(x0 + i, y0 + dh - step, step, step); }
    for (let j = 0; j < dh; j += 2 * step) { ctx.fillRect(x0, y0 + j, step, step); ctx.fillRect(x0 + dw - step, y0 + j, step, step); }
  };

  // --- The rich-text box --------------------------------------------------------------------
  let richText = null;
  let paragraph = null;
  page.richTextBegin = function (id, x, y, w, h, font) {
    const win = page.windows.get(id);
    richText = document.createElement('div');
    richText.className = 'richtext';
    Object.assign(richText.style, { left: x + 'px', top: y + 'px', width: w + 'px', height: h + 'px', font });
    win.client.appendChild(richText);
    win.richText = richText;
  };
  page.richTextParagraph = function (font) {
    paragraph = document.createElement('p');
    paragraph.style.font = font;
    paragraph.appendChild(document.createElement('br'));
    richText.appendChild(paragraph);
  };
  page.richTextRun = function (text, font) {
    const span = document.createElement('span');
    span.style.font = font;
    span.textContent = text;
    paragraph.insertBefore(span, paragraph.lastChild);
  };
  page.richTextEnd = function () {
    // A paragraph with text needs no placeholder line break.
    for (const p of richText.querySelectorAll('p')) if (p.childNodes.length > 1) p.lastChild.remove();
    richText.scrollTop = 0;
    richText = null;
    paragraph = null;
  };

  // --- Services -----------------------------------------------------------------------------
  page.setTimer = function (id, delay) {
    const running = page.timers.get(id);
    if (running !== undefined) clearTimeout(running);
    page.timers.set(id, setTimeout(() => {
      page.timers.delete(id);
      page.timerEvents++;
      page.module._panyon_web_timer(id);
      const tick = page.module._panyon_web_last_tick();
      if (tick !== page.lastTickSeen) {
        page.lastTickSeen = tick;
        page.stepTimes.push(performance.now());
        page.stepTicks.push(tick);
        if (page.stepTimes.length > 20000) {
          page.stepTimes.splice(0, 10000);
          page.stepTicks.splice(0, 10000);
        }
      }
    }, delay));
  };
  page.clearTimer = function (id) {
    const running = page.timers.get(id);
    if (running !== undefined) clearTimeout(running);
    page.timers.delete(id);
  };

  // The page's audio, made at the first input: a browser lets a page sound only after one.
  // Between tones it is suspended, as a context left running renders silence all the time,
  // and that costs the page about as much as the battle's own steps.
  let audio = null;
  let started = false;  // the context has run once, so the browser lets it sound
  let sounding = 0;     // tones started and not yet ended
  function quiet() {
    if (audio && started && sounding === 0 && audio.state === 'running') audio.suspend();
  }
  function noteRunning() {
    if (started || audio.state !== 'running') return;
    started = true;
    quiet();
  }
  function ensureAudio() {
    if (audio === null && (window.AudioContext || window.webkitAudioContext)) {
      try {
        audio = new (window.AudioContext || window.webkitAudioContext)();
        audio.addEventListener('statechange', noteRunning);
        noteRunning();
      } catch (error) {
        audio = false;
      }
    }
    if (audio && !started && audio.state === 'suspended') audio.resume();
  }

  // The system beep: a short soft tone.
  page.beep = function () {
    page.beeps++;
    if (!audio || !started || audio.state === 'closed') return;
    if (audio.state === 'suspended') audio.resume();
    const t = audio.currentTime;
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = 'sine';
    tone.frequency.value = 880;
    gain.gain.setValueAtTime(0.0001, t);
    gain.gain.exponentialRampToValueAtTime(0.12, t + 0.01);
    gain.gain.exponentialRampToValueAtTime(0.0001, t + 0.12);
    tone.connect(gain).connect(audio.destination);
    tone.addEventListener('ended', () => {
      sounding--;
      quiet();
    });
    tone.start(t);
    tone.stop(t + 0.13);
    sounding++;
    page.tones++;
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
    const cover = document.createElement('div');
    cover.className = 'modal-cover';
    cover.addEventListener('pointerdown', (e) => e.preventDefault());
    cover.addEventListener('contextmenu', (e) => e.preventDefault());
    const box = document.createElement('div');
    box.className = 'window active msgbox';
    box.setAttribute('role', 'dialog');
    const bar = document.createElement('div');
    bar.className = 'titlebar';
    const caption = document.createElement('span');
    caption.className = 'caption';
    caption.textContent = title;
    bar.appendChild(caption);
    const body = document.createElement('div');
    body.className = 'body';
    body.textContent = text;
    const buttons = document.createElement('div');
    buttons.className = 'buttons';
    const ok = document.createElement('button');
    ok.textContent = 'OK';
    ok.addEventListener('click', dismissBox);
    buttons.appendChild(ok);
    const content = document.createElement('div');
    content.style.marginTop = TITLE_BAR + 'px';
    content.append(body, buttons);
    box.append(bar, content);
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
    const ended = document.createElement('div');
    ended.className = 'ended';
    ended.setAttribute('role', 'status');
    const line = document.createElement('div');
    line.textContent = status === 0 ? 'ぱにょんげえむは終わりました。' : 'ぱにょんげえむはエラーで終わりました。';
    const again = document.createElement('button');
    again.textContent = 'もう一度はじめる';
    again.addEventListener('click', () => location.reload());
    ended.append(line, again);
    screen().appendChild(ended);
  }

  page.quit = function (status) {
    page.ended = true;
    for (const id of [...page.timers.keys()]) page.clearTimer(id);
    if (page.boxUp) page.pendingQuit = status;
    else showEnd(status);
  };

  // --- Start --------------------------------------------------------------------------------
  function watchPixelRatio() {
    const query = matchMedia('(resolution: ' + page.dpr + 'dppx)');
    query.addEventListener('change', () => {
      page.dpr = window.devicePixelRatio || 1;
      kept.clear();
      for (const w of page.windows.values()) {
        sizeCanvas(w);
        keepInside(w);
        page.module._panyon_web_invalidate(w.id);
      }
      watchPixelRatio();
    }, { once: true });
  }

  async function decodePictures(module) {
    const size = module._malloc(4);
    await Promise.all(PICTURES.map(async (name) => {
      const bytes = module.ccall('panyon_web_picture', 'number', ['string', 'number'], [name, size]);
      const length = module.HEAP32[size >> 2];
      const type = name === 'iconHeroine' ? 'image/x-icon' : 'image/bmp';
      const blob = new Blob([module.HEAPU8.slice(bytes, bytes + length)], { type });
      page.pictures.set(name, await createImageBitmap(blob));
      if (name === 'iconHeroine') page.iconUrl = URL.createObjectURL(blob);
    }));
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

  page.start = async function () {
    watchGuideToggle();
    const fonts = Promise.all(FONTS.map(([family, url]) => new FontFace(family, 'url(' + url + ')').load()
      .then((face) => document.fonts.add(face))));
    const module = await createPanyonGame();
    await Promise.all([fonts, decodePictures(module)]);
    page.module = module;
    document.addEventListener('keydown', (e) => keyEvent(e, true));
    document.addEventListener('keyup', (e) => keyEvent(e, false));
    document.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('resize', () => { for (const w of page.windows.values()) keepInside(w); });
    watchPixelRatio();
    module._panyon_web_start();
  };

  return page;
})();
