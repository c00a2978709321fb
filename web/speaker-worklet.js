// The speaker's output on the browser's audio thread: plays the samples the
// page renders from the program's synthesiser, in the order they come, and
// asks for more each time a block of them has been played. Without
// samples it plays silence.
"use strict";

const ASK_AFTER_LAST_SECONDS = 0.1;

class SpeakerOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.blockSamples = options.processorOptions.blockSamples;
    this.queue = [];
    this.offset = 0;
    this.played = 0;
    this.sounding = false;
    this.quietSamples = 0;
    this.lastSample = 0;
    this.underruns = 0;
    this.port.onmessage = (event) => this.queue.push(event.data);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let filled = 0;
    while (filled < out.length && this.queue.length > 0) {
      const chunk = this.queue[0];
      const count = Math.min(out.length - filled, chunk.length - this.offset);
      out.set(chunk.subarray(this.offset, this.offset + count), filled);
      filled += count;
      this.offset += count;
      if (this.offset === chunk.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    // Samples ran out while sounding: the page sent its blocks late, and
    // the sound breaks.
    if (filled < out.length && (filled > 0 ? out[filled - 1] : this.lastSample) !== 0) {
      ++this.underruns;
    }
    this.lastSample = filled === out.length ? out[filled - 1] : 0;
    out.fill(0, filled);
    // The frame where sound starts after silence, for a look at latency.
    const first = out.findIndex((sample) => sample !== 0);
    if (first >= 0 && !this.sounding) {
      this.port.postMessage({soundAtFrame: currentFrame + first});
    }
    this.sounding = first >= 0;
    // The page is asked for a block each time one has played, and for a
    // little while after the last samples ran out (so a page that sent
    // late catches up); then, while the page sends nothing, nothing is
    // asked.
    this.quietSamples = filled > 0 ? 0 : this.quietSamples + out.length;
    if (this.quietSamples > sampleRate * ASK_AFTER_LAST_SECONDS) {
      return true;
    }
    this.played += out.length;
    if (this.played >= this.blockSamples) {
      this.played -= this.blockSamples;
      this.port.postMessage({want: 1, underruns: this.underruns});
    }
    return true;
  }
}

registerProcessor("gzorb-speaker", SpeakerOutput);
