// The program's speaker through Web Audio, started at the user's first key
// or click (browsers allow no sound before). The page renders the samples
// from the program's synthesiser in blocks; an AudioWorklet plays them off
// the main thread, with two small blocks in hand, so a tone starts soon
// after its key. Where the browser has no AudioWorklet (an old browser, a
// page not served from a secure origin) a ScriptProcessor node pulls
// larger blocks instead.
"use strict";

window.gzorbSound = (() => {
  const WORKLET_BLOCK = 256;
  const WORKLET_BLOCKS_AHEAD = 2;
  const PROCESSOR_BLOCK = 1024;

  // Renders `count` samples of the program's speaker into `out` (floats).
  function renderInto(Module, wanted, buffer, out) {
    if (Module.gzorbAudio !== wanted) {
      out.fill(0);
      return;
    }
    Module._gzorb_speaker_render(wanted.speaker, buffer, out.length);
    const samples = new Int16Array(Module.HEAPU8.buffer, buffer, out.length);
    let peak = 0;
    for (let i = 0; i < out.length; ++i) {
      out[i] = samples[i] / 32768;
      peak = Math.max(peak, Math.abs(samples[i]));
    }
    // Blocks that held sound, for anyone checking that sound comes out.
    if (peak > 0) {
      Module.gzorbSoundBlocks = (Module.gzorbSoundBlocks || 0) + 1;
    }
  }

  async function workletNode(Module, wanted, context) {
    await context.audioWorklet.addModule("speaker-worklet.js");
    const node = new AudioWorkletNode(context, "gzorb-speaker", {
      numberOfInputs: 0, outputChannelCount: [1], processorOptions: {blockSamples: WORKLET_BLOCK},
    });
    const buffer = Module._malloc(WORKLET_BLOCK * 2);
    const send = () => {
      const block = new Float32Array(WORKLET_BLOCK);
      renderInto(Module, wanted, buffer, block);
      node.port.postMessage(block, [block.buffer]);
    };
    node.port.onmessage = (event) => {
      if (event.data.want) {
        send();
      } else if (event.data.soundAtFrame !== undefined) {
        Module.gzorbSoundStarts = Module.gzorbSoundStarts || [];
        Module.gzorbSoundStarts.push({frame: event.data.soundAtFrame, stamp: context.getOutputTimestamp(),
                                      outputLatency: context.outputLatency || 0, baseLatency: context.baseLatency || 0});
      }
    };
    for (let i = 0; i < WORKLET_BLOCKS_AHEAD; ++i) {
      send();
    }
    // One block is asked for as each is played: the rendered samples run
    // a steady two blocks ahead.
    return {node, buffer, blockSamples: WORKLET_BLOCK, blocksAtOnce: 1, blocksQueued: WORKLET_BLOCKS_AHEAD,
            kind: "worklet"};
  }

  function processorNode(Module, wanted, context) {
    const node = context.createScriptProcessor(PROCESSOR_BLOCK, 0, 1);
    const buffer = Module._malloc(PROCESSOR_BLOCK * 2);
    node.onaudioprocess = (event) => renderInto(Module, wanted, buffer, event.outputBuffer.getChannelData(0));
    // The node may pull two blocks in a row, and holds about two between
    // rendering and the speaker.
    return {node, buffer, blockSamples: PROCESSOR_BLOCK, blocksAtOnce: 2, blocksQueued: 2, kind: "processor"};
  }

  let audio = null;
  async function start(Module) {
    const wanted = Module.gzorbAudio;
    if (!wanted || audio) {
      return;
    }
    let context;
    try {
      context = new AudioContext({sampleRate: wanted.sampleRate, latencyHint: 0});
    } catch (e) {
      return;
    }
    audio = {context};
    let made;
    try {
      made = context.audioWorklet ? await workletNode(Module, wanted, context) : processorNode(Module, wanted, context);
    } catch (e) {
      made = processorNode(Module, wanted, context);
    }
    if (audio?.context !== context) {
      context.close();
      return;
    }
    Object.assign(audio, made, {speaker: wanted.speaker});
    Module.gzorbSoundKind = made.kind;
    made.node.connect(context.destination);
    const report = () => {
      if (Module.gzorbAudio === wanted) {
        Module._gzorb_speaker_state(wanted.speaker, context.state === "running" ? 1 : 0, made.blockSamples,
                                    made.blocksAtOnce, made.blocksQueued);
      }
    };
    context.onstatechange = report;
    context.resume().then(report, () => {});
  }

  function stop() {
    if (audio) {
      audio.node?.disconnect();
      audio.context.close();
      audio = null;
    }
  }

  return {start, stop};
})();
