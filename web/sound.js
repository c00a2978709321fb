// The program's speaker through Web Audio, started at the user's first key
// or click (browsers allow no sound before). The page renders the samples
// from the program's synthesiser in blocks; an AudioWorklet plays them off
// the main thread, with a few small blocks in hand; a tone that follows
// silence starts at the next sample rendered, so it is heard soon after
// its key. Where the browser has no AudioWorklet (an old browser, a
// page not served from a secure origin) a ScriptProcessor node pulls
// larger blocks instead.
"use strict";

window.gzorbSound = (() => {
  const WORKLET_BLOCK = 256;
  // Eight in hand (43 ms): an engine that plays into a sound server renders
  // a device's whole buffer (some 10 ms) at once, and the page's main
  // thread, which refills the node, is held up 20 ms and more now and then
  // on a loaded machine (with four, a real window's sweeps broke).
  const WORKLET_BLOCKS_AHEAD = 8;
  const PROCESSOR_BLOCK = 1024;
  // The audio device is let go soon after the last tone, so a game, whose
  // tones come a second or so apart, rests between them: a running context
  // costs the page's audio thread a pull every few milliseconds. Where
  // waking the device has taken long twice of late it is let go only after
  // a quiet spell, since there a wake costs more than the rest saves
  // (Firefox says it has woken a tenth of a second to a second after it
  // was asked; WebKitGTK now and then holds its page's main thread in a
  // busy wait for up to 0.7 s, and the tone waits as long), and a player's
  // clicks stay prompt. So judged, the device runs through a game, and the
  // judgement stands.
  const REST_AFTER = 100;
  const REST_AFTER_WHEN_SLOW_TO_WAKE = 2000;
  const SLOW_TO_WAKE = 100;
  const WAKES_JUDGED = 10;
  const STALLED_AFTER_MS = 150;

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
    // While nothing sounds the node rests: it plays out what it has and
    // then silence, and asks for nothing, so a quiet program costs the
    // page no turns. The next tone wakes it with a few blocks.
    let resting = true;
    let sleepTimer = 0;
    let restsAsked = 0;
    // The last few wakes' lengths: a device quick to wake may take long
    // once on a busy moment.
    const wakesMs = [];
    const slowToWake = () => wakesMs.filter((ms) => ms > SLOW_TO_WAKE).length >= 2;
    const rest = () => {
      resting = true;
      clearTimeout(sleepTimer);
      sleepTimer = setTimeout(() => {
        if (resting && context.state === "running") {
          // The program goes on queueing tones as to a running node: the
          // first one wakes it.
          context.gzorbResting = true;
          ++restsAsked;
          context.suspend().catch(() => {});
        }
      }, slowToWake() ? REST_AFTER_WHEN_SLOW_TO_WAKE : REST_AFTER);
    };
    const resume = () => {
      const asked = performance.now();
      return context.resume().then(() => {
        wakesMs.push(performance.now() - asked);
        wakesMs.splice(0, wakesMs.length - WAKES_JUDGED);
      });
    };
    let lastAsked = 0;
    let quietBlocks = 0;
    Module.gzorbAudioWake = () => {
      // A node that ran dry while the page was held up has stopped asking:
      // the next tone wakes it as from rest.
      const stalled = performance.now() - lastAsked > STALLED_AFTER_MS;
      if ((resting || stalled) && Module.gzorbAudio === wanted) {
        resting = false;
        clearTimeout(sleepTimer);
        lastAsked = performance.now();
        if (context.gzorbResting) {
          // A wake slower than the next rest ends after that rest began:
          // the device rests again, and the next tone must wake it.
          const rests = restsAsked;
          resume().then(() => {
            if (restsAsked === rests) {
              context.gzorbResting = false;
            }
          }, () => {});
        }
        // Rendered once the program gives the page its turn, not at once:
        // a tone starts at the next sample rendered, and the program goes
        // on queueing the tones of its sweep until it waits, so they are
        // all there to follow the first without a break.
        queueMicrotask(() => {
          for (let i = 0; i < WORKLET_BLOCKS_AHEAD; ++i) {
            send();
          }
        });
      }
    };
    rest();
    node.port.onmessage = (event) => {
      if (event.data.want) {
        lastAsked = performance.now();
        // For anyone checking that sound comes out whole.
        Module.gzorbSoundUnderruns = event.data.underruns;
        // The node rests only after a few blocks of silence have followed
        // the last tone, so the sound ends in silence, not in a block cut
        // short.
        quietBlocks = Module._gzorb_speaker_idle(wanted.speaker) ? quietBlocks + 1 : 0;
        if (!resting && quietBlocks > WORKLET_BLOCKS_AHEAD) {
          rest();
        }
        if (!resting) {
          send();
        }
      } else if (event.data.soundAtFrame !== undefined) {
        // The output's timestamp is kept from a moment the sample has been
        // played at: one from before a rest of the device pairs an old
        // wall time with the context's time, which stood still meanwhile.
        const frame = event.data.soundAtFrame;
        const note = (tries) => {
          const stamp = context.getOutputTimestamp();
          if (stamp.contextTime < frame / context.sampleRate && tries > 0) {
            setTimeout(() => note(tries - 1), 5);
            return;
          }
          Module.gzorbSoundStarts = Module.gzorbSoundStarts || [];
          Module.gzorbSoundStarts.push({frame, stamp, outputLatency: context.outputLatency || 0,
                                        baseLatency: context.baseLatency || 0});
        };
        note(40);
      }
    };
    // Woken, the node is sent its blocks in hand at once, then one as
    // each is played.
    return {node, buffer, blockSamples: WORKLET_BLOCK, blocksAtOnce: WORKLET_BLOCKS_AHEAD,
            blocksQueued: WORKLET_BLOCKS_AHEAD, kind: "worklet"};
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
    // Stopped meanwhile: stop() closed the context.
    if (audio?.context !== context) {
      return;
    }
    Object.assign(audio, made, {speaker: wanted.speaker});
    Module.gzorbSoundKind = made.kind;
    made.node.connect(context.destination);
    const report = () => {
      if (Module.gzorbAudio === wanted) {
        const playing = context.state === "running" || context.gzorbResting;
        Module._gzorb_speaker_state(wanted.speaker, playing ? 1 : 0, made.blockSamples,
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
