// How the show's frames reach the screen. The show runs at its own rate (about 70 Hz in its
// 400-line modes) and the page's screen refreshes at its own, measured from the animation
// frames' timestamps. The page keeps the last few frames the program staged, each with its
// moment on the page's clock, and at each refresh presents one of three ways:
//   ?present=exact    the newest frame whose moment has come
//   ?present=nearest  the frame on screen at the refresh's moment
//   ?present=blend    the frames on screen over the refresh interval, mixed by how long each
//                     was there, in linear light: motion keeps its steady steps (the default)
// and in one of two looks:
//   ?look=sharp       square-edged pixels (the default)
//   ?look=crt         the raster's rows as the beam's lines, with a light mask, on the GPU
//                     where WebGL has one and as a scanline overlay on a 2D canvas elsewhere
"use strict";

const kPresentations = ["exact", "nearest", "blend"];
const kKeptFrames = 8;         // more than a refresh interval covers at any rate the show runs
const kRefreshSamples = 31;    // animation frame intervals the measured refresh is the median of
const kPresentedLog = 4000;    // refreshes whose frames and weights are kept for whoever asks

// The presentation and the look the address asks for; throws the one line for a bad ?present.
// ?look is the program's --look, whose parser refuses a bad one.
function PresentSettings(settings) {
  const how = settings.get("present") ?? "blend";
  if (!kPresentations.includes(how)) throw new Error(`bad present "${how}": expected exact, nearest or blend`);
  return { how, look: settings.get("look") === "crt" ? "crt" : "sharp" };
}

// sRGB's 8-bit values to linear light in whole steps, for mixing in integers, and back,
// finely enough that each value returns as itself.
const kLinearSteps = 4096;
const kLinearInSteps = new Int32Array(256).map((_, v) => {
  const c = v / 255;
  return Math.round(kLinearSteps * (c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)));
});
const kFromLinear = new Uint8Array(kLinearSteps + 1).map((_, s) => {
  const c = s / kLinearSteps;
  return Math.round(255 * (c <= 0.0031308 ? c * 12.92 : 1.055 * Math.pow(c, 1 / 2.4) - 0.055));
});

// One pixel of the mix of two in linear light, w0 and w1 in 256ths adding up to 256.
function MixOfTwo(p, q, w0, w1) {
  const L = kLinearInSteps, E = kFromLinear;
  return 0xFF000000 | E[(L[p & 0xFF] * w0 + L[q & 0xFF] * w1) >> 8] |
         E[(L[(p >> 8) & 0xFF] * w0 + L[(q >> 8) & 0xFF] * w1) >> 8] << 8 |
         E[(L[(p >> 16) & 0xFF] * w0 + L[(q >> 16) & 0xFF] * w1) >> 8] << 16;
}

// Mixes RGBA pictures of one size and rows of width pixels by their weights in linear light
// into screen, what is on screen, two at a time (the first two, then that and the next);
// pixels alike in both are copied as they are. Returns the rows that changed on screen,
// first to last (exclusive). scratch holds the mixes on the way, kept from one call to the next.
function BlendInLinearLight(sources, screen, width, scratch) {
  const words = (pixels) => new Uint32Array(pixels.buffer, pixels.byteOffset, pixels.length >> 2);
  const screenWords = words(screen);
  let mixed = words(sources[0].pixels);
  let weight = sources[0].weight;
  for (let k = 1; k < sources.length - 1; ++k) {
    const out = scratch.words(k - 1, mixed.length);
    MixInto(out, mixed, words(sources[k].pixels), sources[k].weight / (weight + sources[k].weight), width);
    weight += sources[k].weight;
    mixed = out;
  }
  if (sources.length === 1) return MixInto(screenWords, mixed, mixed, 0, width);
  return MixInto(screenWords, mixed, words(sources.at(-1).pixels), sources.at(-1).weight, width);
}

// Buffers of words that last from one refresh to the next, so that a mix of three frames
// allocates nothing.
class ScratchWords {
  constructor() { this.buffers = []; }
  words(k, length) {
    if (this.buffers[k]?.length !== length) this.buffers[k] = new Uint32Array(length);
    return this.buffers[k];
  }
}

// out gets a and b mixed, b by share (0 to 1); returns the rows of out that changed.
function MixInto(out, a, b, share, width) {
  const w1 = Math.round(256 * share);
  const w0 = 256 - w1;
  const rows = out.length / width;
  let changedFirst = rows, changedLast = 0;
  for (let y = 0, i = 0; y < rows; ++y) {
    let changed = false;
    for (const end = i + width; i < end; ++i) {
      const p = a[i], q = b[i];
      const m = (p === q ? p : MixOfTwo(p, q, w0, w1)) >>> 0;
      changed = changed || out[i] !== m;
      out[i] = m;
    }
    if (!changed) continue;
    changedFirst = Math.min(changedFirst, y);
    changedLast = y + 1;
  }
  return [changedFirst, changedLast];
}

// The frames a refresh shows, by the window's presentation model (see web_presentation.cpp):
// frames holds {atMs} ascending, each on screen until the next; the refresh at atMs covers
// fromMs to atMs. Shares of {index, weight}, none before the first frame.
function PresentedFrames(how, frames, fromMs, atMs) {
  const moments = Module._WebPresentMoments() >> 3;
  frames.forEach((f, i) => { Module.HEAPF64[moments + i] = f.atMs; });
  const count = Module._WebPresentedFrames(kPresentations.indexOf(how), frames.length, fromMs, atMs);
  const at = Module._WebPresentShares() >> 3;
  return Array.from({ length: count }, (_, s) => ({ index: Module.HEAPF64[at + 2 * s], weight: Module.HEAPF64[at + 2 * s + 1] }));
}

// The median of the animation frames' intervals: the screen's refresh, whatever its nominal rate.
class RefreshClock {
  constructor() {
    this.intervals = [];
    this.lastMs = null;
    this.intervalMs = 1000 / 60;
  }

  tick(ms) {
    if (this.lastMs !== null && ms > this.lastMs) {
      this.intervals.push(ms - this.lastMs);
      if (this.intervals.length > kRefreshSamples) this.intervals.shift();
      const sorted = [...this.intervals].sort((a, b) => a - b);
      this.intervalMs = sorted[sorted.length >> 1];
    }
    this.lastMs = ms;
  }
}

// Where the picture goes on the page: the canvas's place and size for the raster and the window,
// less beside device pixels on the right.
function FitCanvas(canvas, p, beside) {
  const ratio = window.devicePixelRatio || 1;
  const outWidth = Math.max(1, Math.round(window.innerWidth * ratio) - beside);
  const outHeight = Math.round(window.innerHeight * ratio);
  const at = Module._WebFitPicture(p.width, p.height, p.activeWidth, p.activeHeight, outWidth, outHeight) >> 2;
  const [x, y, w, h] = Module.HEAP32.subarray(at, at + 4);
  canvas.style.left = x / ratio + "px";
  canvas.style.top = y / ratio + "px";
  canvas.style.width = w / ratio + "px";
  canvas.style.height = h / ratio + "px";
  return { width: w, height: h, key: [p.width, p.height, p.activeWidth, p.activeHeight, w, h, x, y].join() };
}

// The 2D canvas: the raster enlarged by whole multiples without smoothing, as far as it fits,
// and the browser's smooth scaling does the rest; the CRT look multiplies a scanline pattern in.
class CanvasPainter {
  constructor(canvas, crt, beside) {
    this.canvas = canvas;
    this.beside = beside;
    this.crt = crt;
    this.context = canvas.getContext("2d", { alpha: false });
    this.source = document.createElement("canvas");
    this.sourceContext = this.source.getContext("2d");
    this.layoutKey = "";
    this.scanlines = null;
  }

  layout(p) {
    const fit = FitCanvas(this.canvas, p, this.beside());
    if (fit.key === this.layoutKey) return false;
    this.layoutKey = fit.key;
    this.source.width = p.width;
    this.source.height = p.height;
    // The CRT look's lines are smooth along the beam: the browser's scaling widens them.
    this.canvas.width = this.crt ? p.width : p.width * Math.max(1, Math.floor(fit.width / p.width));
    this.canvas.height = p.height * (this.crt ? RowsPerLine(p.height, fit.height) : Math.max(1, Math.floor(fit.height / p.height)));
    this.context.imageSmoothingEnabled = false;
    if (this.crt) this.scanlines = ScanlinePattern(this.canvas.width, this.canvas.height, p.height);
    return true;
  }

  // Draws rows first to last (exclusive) of the RGBA pixels.
  draw(p, pixels, first, last) {
    if (this.layout(p)) {
      first = 0;
      last = p.height;
    }
    const rows = last - first;
    if (rows <= 0) return;
    const ky = this.canvas.height / p.height;
    const image = new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), p.width, p.height);
    this.sourceContext.putImageData(image, 0, 0, 0, first, p.width, rows);
    this.context.drawImage(this.source, 0, first, p.width, rows, 0, first * ky, this.canvas.width, rows * ky);
    if (this.scanlines === null) return;
    this.context.globalCompositeOperation = "multiply";
    this.context.drawImage(this.scanlines, 0, first * ky, this.canvas.width, rows * ky, 0, first * ky, this.canvas.width, rows * ky);
    this.context.globalCompositeOperation = "source-over";
  }

  relayout() { this.layoutKey = ""; }
}

// The output rows each beam line gets on the CRT look: two at least, for the gap to show.
const RowsPerLine = (lines, outHeight) => Math.max(2, Math.floor(outHeight / lines));

// How far from its line's centre, in lines, the beam crosses row j of a line's rowsPerLine
// rows: an even count puts the centre on a row and the gap on the last.
const BeamDistance = (j, rowsPerLine) => Math.abs((j + (rowsPerLine % 2 === 1 ? 0.5 : 1)) / rowsPerLine - 0.5);

// The beam's light at d lines from its line's centre, its neighbour's added (of the same
// colour), relative to a line's centre: a Gaussian spot a third of a line wide.
const kBeamSigma = 0.3;
const Beam = (d) => Math.exp(-0.5 * (d / kBeamSigma) ** 2);
const BeamShade = (d) => (Beam(d) + Beam(1 - d)) / (Beam(0) + Beam(1));

// A line's rows in grey, each the beam's shade in sRGB, for the 2D canvas to multiply in.
function ScanlinePattern(width, height, lines) {
  const pattern = document.createElement("canvas");
  pattern.width = width;
  pattern.height = height;
  const context = pattern.getContext("2d");
  const rowsPerLine = height / lines;
  for (let y = 0; y < height; ++y) {
    const shade = Math.round(255 * kFromLinear[Math.round(BeamShade(BeamDistance(y % rowsPerLine, rowsPerLine)) * kLinearSteps)] / 255);
    context.fillStyle = `rgb(${shade},${shade},${shade})`;
    context.fillRect(0, y, width, 1);
  }
  return pattern;
}

const kVertexShader = `
attribute vec2 corner;
varying vec2 along;
void main() {
  along = vec2(corner.x, 1.0 - corner.y);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}`;

// The frames' mix in linear light; each raster row is a beam line, a Gaussian spot across it
// (BeamShade), its neighbour's light added; then an aperture grille, and back to sRGB.
const kFragmentShader = `
precision highp float;
uniform sampler2D frame0;
uniform sampler2D frame1;
uniform sampler2D frame2;
uniform vec3 weights;
uniform float lines;
uniform float rowsPerLine;
varying vec2 along;

vec3 Linear(vec3 c) { return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c)); }
vec3 Encoded(vec3 c) { return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c)); }

vec3 LineLight(float line) {
  vec2 at = vec2(along.x, (line + 0.5) / lines);
  vec3 light = weights.x * Linear(texture2D(frame0, at).rgb);
  if (weights.y > 0.0) light += weights.y * Linear(texture2D(frame1, at).rgb);
  if (weights.z > 0.0) light += weights.z * Linear(texture2D(frame2, at).rgb);
  return light;
}

float Beam(float d) { return exp(-0.5 * d * d / (${kBeamSigma} * ${kBeamSigma})); }

void main() {
  float row = floor(along.y * lines * rowsPerLine);
  float line = floor(row / rowsPerLine);
  float offset = (row - line * rowsPerLine + (mod(rowsPerLine, 2.0) == 1.0 ? 0.5 : 1.0)) / rowsPerLine - 0.5;
  float neighbour = clamp(offset < 0.0 ? line - 1.0 : line + 1.0, 0.0, lines - 1.0);
  float d = abs(offset);
  vec3 light = (LineLight(line) * Beam(d) + LineLight(neighbour) * Beam(1.0 - d)) / (Beam(0.0) + Beam(1.0));
  float column = mod(floor(gl_FragCoord.x), 3.0);
  vec3 mask = vec3(column == 0.0 ? 1.2 : 0.9, column == 1.0 ? 1.2 : 0.9, column == 2.0 ? 1.2 : 0.9);
  gl_FragColor = vec4(Encoded(clamp(light * mask, 0.0, 1.0)), 1.0);
}`;

// WebGL: the CRT look on the GPU at the output's own size, the frames mixed in the shader.
class GlPainter {
  static Create(canvas, beside) {
    if (!GlPainter.OnTheGpu()) return null;
    const gl = canvas.getContext("webgl", { alpha: false, antialias: false, depth: false });
    if (gl === null) return null;
    const painter = new GlPainter(canvas, gl, beside);
    return painter.program === null ? null : painter;
  }

  // Whether WebGL draws on a GPU: a software rasteriser costs more than the 2D canvas. Asked
  // of a canvas of its own, as the screen's can have but one kind of context.
  static OnTheGpu() {
    const gl = document.createElement("canvas").getContext("webgl", { failIfMajorPerformanceCaveat: true });
    if (gl === null) return false;
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    const renderer = info === null ? "" : String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL));
    gl.getExtension("WEBGL_lose_context")?.loseContext();
    return !/swiftshader|llvmpipe|softpipe|software/i.test(renderer);
  }

  constructor(canvas, gl, beside) {
    this.canvas = canvas;
    this.gl = gl;
    this.beside = beside;
    this.layoutKey = "";
    this.textures = new Map();  // picture id to its texture
    this.program = this.link();
    if (this.program === null) return;
    gl.useProgram(this.program);
    const corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(this.program, "corner");
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
    for (let k = 0; k < 3; ++k) gl.uniform1i(gl.getUniformLocation(this.program, "frame" + k), k);
    this.weights = gl.getUniformLocation(this.program, "weights");
    this.lines = gl.getUniformLocation(this.program, "lines");
    this.rowsPerLine = gl.getUniformLocation(this.program, "rowsPerLine");
  }

  link() {
    const gl = this.gl;
    const program = gl.createProgram();
    for (const [type, text] of [[gl.VERTEX_SHADER, kVertexShader], [gl.FRAGMENT_SHADER, kFragmentShader]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, text);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) return null;
      gl.attachShader(program, shader);
    }
    gl.linkProgram(program);
    return gl.getProgramParameter(program, gl.LINK_STATUS) ? program : null;
  }

  layout(p) {
    const fit = FitCanvas(this.canvas, p, this.beside());
    if (fit.key === this.layoutKey) return;
    this.layoutKey = fit.key;
    const rowsPerLine = RowsPerLine(p.height, fit.height);
    this.canvas.width = fit.width;
    this.canvas.height = p.height * rowsPerLine;
    this.gl.viewport(0, 0, this.canvas.width, this.canvas.height);
    this.gl.uniform1f(this.lines, p.height);
    this.gl.uniform1f(this.rowsPerLine, rowsPerLine);
  }

  texture(picture) {
    const gl = this.gl;
    let texture = this.textures.get(picture.id);
    if (texture !== undefined) return texture;
    texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, picture.width, picture.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, picture.pixels);
    this.textures.set(picture.id, texture);
    return texture;
  }

  // Draws the mix of up to three {picture, weight} of one size.
  drawMix(mix) {
    const gl = this.gl;
    this.layout(mix[0].picture);
    const weights = [0, 0, 0];
    mix.slice(0, 3).forEach((share, k) => {
      gl.activeTexture(gl.TEXTURE0 + k);
      gl.bindTexture(gl.TEXTURE_2D, this.texture(share.picture));
      weights[k] = share.weight;
    });
    gl.uniform3fv(this.weights, weights);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  // Textures of pictures no longer kept go.
  forget(keptIds) {
    for (const [id, texture] of this.textures) {
      if (keptIds.has(id)) continue;
      this.gl.deleteTexture(texture);
      this.textures.delete(id);
    }
  }

  relayout() { this.layoutKey = ""; }
}

// The page's presenter: the program stages each frame, the presenter shows what each refresh
// should. counts: the page's state that counts pictures drawn (drawn, firstFrameMs, startMs)
// and hears of each frame presented (presentedFrame(number)); beside(): the device pixels on
// the page's right that the picture leaves to others; held(): whether the run on screen holds
// at its frame, when the refreshes stop once that frame is on screen.
class Presenter {
  constructor(canvas, settings, counts, beside, held) {
    this.held = held;
    this.started = false;
    this.looping = false;   // an animation frame is requested
    this.how = settings.how;
    this.counts = counts;
    this.gl = settings.look === "crt" ? GlPainter.Create(canvas, beside) : null;
    this.painter = this.gl ?? new CanvasPainter(canvas, settings.look === "crt", beside);
    this.look = settings.look;
    this.frames = [];         // {number, atMs, asap, picture}, ascending; the first on screen since the last refresh
    this.nextId = 0;
    this.live = new Set();    // the pictures whose pixels are held
    this.spare = [];          // pixel buffers no picture holds any more
    this.clock = new RefreshClock();
    this.waiting = null;      // resolves the program's wait for the next refresh
    this.pendingMs = null;    // the refresh to present once the program has staged its frames
    this.shown = null;        // {key, picture, pixels} on screen
    this.screen = new Uint8Array(0);  // the 2D canvas's pixels, at the raster's size
    this.scratch = new ScratchWords();
    this.presented = [];      // per refresh: its moment and the show's frames in it, with weights
  }

  // The program's newest frame: its picture's pixels are in the run's heap at rgba until the next.
  stage(run, rgba, width, height, activeX, activeY, activeWidth, activeHeight, first, last, number, atMs) {
    const asap = atMs < 0;
    const previous = this.frames.at(-1)?.picture;
    const sameSize = previous !== undefined && previous.width === width && previous.height === height;
    let picture = previous;
    if (!sameSize || first < last) {
      picture = { id: this.nextId++, width, height, activeX, activeY, activeWidth, activeHeight, run, rgba, pixels: null };
      // A frame to show at once has its pixels read at the refresh, if it is still the newest.
      if (!asap) picture.pixels = this.copy(picture);
      if (asap || previous?.pixels === null) this.frames = [];
      this.live.add(picture);
    }
    this.frames.push({ number, atMs: asap ? performance.now() : atMs, asap, picture });
    if (this.frames.length > kKeptFrames) this.frames.shift();
    this.wake();
  }

  copy(picture) {
    const bytes = picture.width * picture.height * 4;
    let pixels = this.spare.pop();
    if (pixels === undefined || pixels.length !== bytes) pixels = new Uint8Array(bytes);
    pixels.set(picture.run.HEAPU8.subarray(picture.rgba, picture.rgba + bytes));
    return pixels;
  }

  start() {
    this.started = true;
    this.wake();
  }

  // The refreshes go on (again) if they had stopped.
  wake() {
    if (!this.started || this.looping) return;
    this.looping = true;
    requestAnimationFrame((ms) => this.refresh(ms));
  }

  // The program waits for the next refresh: the one it ran for is presented now.
  nextRefresh() {
    if (this.pendingMs !== null) this.present(this.pendingMs);
    this.wake();
    return new Promise((resolve) => { this.waiting = resolve; });
  }

  // A run that no longer plays on screen: its wait for a refresh is never answered.
  forgetWaiting() { this.waiting = null; }

  refresh(ms) {
    if (this.pendingMs !== null) this.present(this.pendingMs);
    this.clock.tick(ms);
    if (this.waiting !== null) {
      const resume = this.waiting;
      this.waiting = null;
      this.pendingMs = ms;
      resume();
    } else {
      this.present(ms);
      // Held, the frame on screen stays without refreshes: the page costs what an idle one does.
      if (this.held()) {
        this.looping = false;
        return;
      }
    }
    requestAnimationFrame((next) => this.refresh(next));
  }

  present(refreshMs) {
    this.pendingMs = null;
    if (this.frames.length === 0) return;
    const how = this.frames.at(-1).asap ? "exact" : this.how;
    const atMs = how === "exact" ? performance.now() : refreshMs;
    const shares = PresentedFrames(how, this.frames, atMs - this.clock.intervalMs, atMs);
    if (shares.length === 0) return;
    this.presented.push({ atMs: refreshMs, frames: shares.map((s) => [this.frames[s.index].number, s.weight]) });
    this.counts.presentedFrame(this.frames[shares.at(-1).index].number);
    if (this.presented.length > kPresentedLog) this.presented.shift();
    const first = shares[0].index;
    this.frames.splice(0, first);
    let mix = [];
    for (const s of shares) {
      const picture = this.frames[s.index - first].picture;
      if (mix.length > 0 && mix.at(-1).picture === picture) mix.at(-1).weight += s.weight;
      else mix.push({ picture, weight: s.weight });
    }
    // After a change of mode, only the pictures of the newest one's size; at most three.
    const newest = mix.at(-1).picture;
    mix = mix.filter((m) => m.picture.width === newest.width && m.picture.height === newest.height).slice(-3);
    const total = mix.reduce((sum, m) => sum + m.weight, 0);
    for (const m of mix) {
      m.weight /= total;
      if (m.picture.pixels === null) m.picture.pixels = this.copy(m.picture);
    }
    this.draw(mix);
    this.release();
  }

  draw(mix) {
    const key = mix.map((m) => m.picture.id + ":" + m.weight.toFixed(3)).join();
    if (this.shown !== null && this.shown.key === key) return;
    const newest = mix.at(-1).picture;
    if (this.gl !== null) {
      this.gl.drawMix(mix);
      const heaviest = mix.reduce((a, b) => (b.weight > a.weight ? b : a)).picture;
      this.shown = { key, picture: heaviest, pixels: heaviest.pixels };
    } else {
      // Only the rows that changed on screen: less to scale and to composite.
      const bytes = newest.pixels.length;
      const relaid = this.shown === null || this.screen.length !== bytes;
      if (relaid) this.screen = new Uint8Array(bytes);
      const [first, last] = BlendInLinearLight(mix.map((m) => ({ pixels: m.picture.pixels, weight: m.weight })), this.screen, newest.width, this.scratch);
      this.shown = { key, picture: newest, pixels: this.screen };
      if (!relaid && first >= last) return;
      this.painter.draw(newest, this.screen, relaid ? 0 : first, relaid ? newest.height : last);
    }
    this.counts.drawn += 1;
    if (this.counts.firstFrameMs === null) this.counts.firstFrameMs = performance.now() - this.counts.startMs;
  }

  // Pixel buffers of pictures neither kept nor on screen go back for the next copies.
  release() {
    const kept = new Set(this.frames.map((f) => f.picture));
    if (this.shown !== null) kept.add(this.shown.picture);
    for (const p of this.live) {
      if (kept.has(p)) continue;
      if (p.pixels !== null) this.spare.push(p.pixels);
      p.pixels = null;
      this.live.delete(p);
    }
    if (this.spare.length > kKeptFrames) this.spare.length = kKeptFrames;
    if (this.gl !== null) this.gl.forget(new Set([...kept].map((p) => p.id)));
  }

  relayout() {
    this.painter.relayout();
    this.shown = null;
    this.wake();  // held, the frame on screen is drawn again at the new size
  }

  // The picture on screen: its raster size, active area and RGBA pixels (the frames' mix on a
  // 2D canvas; the heaviest frame's where the GPU mixes them).
  picture() { return this.shown === null ? null : { ...this.shown.picture, pixels: this.shown.pixels }; }

  // What the refreshes since the last call presented: [{atMs, frames: [[number, weight]]}].
  takePresented() {
    const presented = this.presented;
    this.presented = [];
    return { refreshMs: this.clock.intervalMs, look: this.gl !== null ? "crt (WebGL)" : this.look + " (2D)", presented };
  }
}
