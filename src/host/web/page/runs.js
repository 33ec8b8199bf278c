// The runs of the show: each an instance of the program with its own memory, made from the
// one compiled module, since the show's state cannot be put back to an earlier frame in
// place. A run calls the page through its unchainedPage (see web_host.cpp); the timeline
// (timeline.js) hears what each run says and which of them is on screen.
"use strict";

let CompiledShow = null;  // the program's WebAssembly module, compiled once

async function CompileShow() {
  CompiledShow = await WebAssembly.compileStreaming(fetch("unchained.wasm"));
}

// A turn of the page's event loop, without the 4 ms a nested timeout waits. One channel for
// all: a port with a listener lives as long as the page.
const Turns = new MessageChannel();
const TurnsAwaited = [];
Turns.port1.onmessage = () => TurnsAwaited.shift()();
function NextTurn() {
  return new Promise((resolve) => {
    TurnsAwaited.push(resolve);
    Turns.port2.postMessage(0);
  });
}

const Forever = () => new Promise(() => {});

class ShowRun {
  // listener: the timeline, told of holds, keys typed, failures and the show's end.
  constructor(listener) {
    this.listener = listener;
    this.module = null;
    this.loaded = new Promise((resolve) => { this.onLoaded = resolve; });  // once module is there
    this.onScreen = false;
    this.abandoned = false;
    this.ended = false;     // the program has ended: its closing page is up
    this.heldAt = null;     // {frame, timeNs} while the run holds there
    this.release = null;    // lets the run on from its hold
    this.lastStage = null;  // the newest frame staged while not on screen
    this.lastInspector = null;
    this.parked = null;     // a turn the run waits for while a seek runs
  }

  // Instantiates the program and runs main with args; before main, setUp(module) calls what
  // must come before (WebLandAt, WebSurvey, WebLogFrames).
  async start(args, setUp) {
    const run = this;
    const moduleArgs = {
      unchainedPage: this.calls(),
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(CompiledShow, imports).then((instance) => receive(instance));
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    };
    // From a turn of its own: the program's start-up makes Errors, whose stacks would keep
    // whatever runs called here alive (and those their callers, run after run).
    await NextTurn();
    this.module = await CreateUnchained(moduleArgs);
    this.onLoaded();
    if (run.abandoned) return;
    setUp(this.module);
    this.module.callMain(args);
  }

  // What the program calls on the page.
  calls() {
    const run = this;
    return {
      stage(...frame) {
        if (run.onScreen) run.listener.presenter.stage(run.module, ...frame);
        else run.lastStage = frame;
      },
      stageInspector(rgba, width, height) {
        if (run.onScreen) run.listener.stageInspector(run.module, rgba, width, height);
        else run.lastInspector = [rgba, width, height];
      },
      nextRefresh: () => (run.onScreen && !run.abandoned ? run.listener.presenter.nextRefresh() : Forever()),
      yieldTurn() {
        if (run.abandoned) return Forever();
        if (!run.listener.mayRun(run)) return new Promise((resolve) => { run.parked = resolve; });
        return NextTurn();
      },
      hold(frame, timeNs) {
        if (run.abandoned) return Forever();
        return new Promise((resolve) => {
          run.heldAt = { frame, timeNs };
          run.release = resolve;
          run.listener.held(run);
        });
      },
      keyTyped: (entry, frame) => run.listener.keyTyped(run, entry, frame),
      fail: (message) => run.listener.failed(run, message),
      showEnded: (exitCode) => run.listener.ended(run, exitCode),
      surveyTimes: (first, times) => run.listener.surveyTimes(run, first, times),
      surveyScene: (frame, name) => run.listener.surveyScene(run, frame, name),
      surveyEnd: (frames) => run.listener.surveyEnd(run, frames),
    };
  }

  // Lets the run on from where it holds.
  letGo() {
    const release = this.release;
    this.release = null;
    this.heldAt = null;
    release?.();
  }

  // The run may take its turn again after a seek.
  unpark() {
    const parked = this.parked;
    this.parked = null;
    parked?.();
  }

  // The run is dropped where it stands: none of its waits is answered again.
  abandon() {
    this.abandoned = true;
    this.onScreen = false;
    this.release = null;
    this.parked = null;
  }

  // The run goes on screen: the frame it staged last is shown.
  show() {
    this.onScreen = true;
    if (this.lastStage !== null) this.listener.presenter.stage(this.module, ...this.lastStage);
    if (this.lastInspector !== null) this.listener.stageInspector(this.module, ...this.lastInspector);
    this.lastStage = this.lastInspector = null;
  }

  // Text for a call that reads it (WebAddKeys).
  writeText(text) {
    const bytes = text.length * 4 + 1;  // UTF-8 takes at most four bytes a character
    this.module.stringToUTF8(text, this.module._WebText(bytes), bytes);
  }
}
