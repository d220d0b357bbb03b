// The PC's bell as a short quiet beep. Browsers let a page make sound only
// after the user has touched it, so the sound is allowed at the first key.
// Between bells the audio context sleeps: a running one costs the audio
// process its work even in silence.
let audio = null;
let allowed = false;  // the context has run once: the browser lets it
let last = null;      // the last tone rung: when it ends, the context sleeps

export function allowSound() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (audio || !Context) return;
  audio = new Context();
  const asleep = () => {
    allowed = true;
    if (last === null) audio.suspend();
  };
  if (audio.state === 'running') asleep();
  else audio.resume().then(asleep, () => {});
}

// A few bells in a row ring one after the other; more would only drone.
export function ring(bells) {
  if (!audio || !allowed) return;
  audio.resume();
  const start = audio.currentTime;
  for (let i = 0; i < Math.min(bells, 3); ++i) {
    const t = start + i * 0.15;
    const tone = audio.createOscillator();
    const level = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 750;
    level.gain.setValueAtTime(0.03, t);
    level.gain.setValueAtTime(0, t + 0.1);
    tone.connect(level).connect(audio.destination);
    tone.start(t);
    tone.stop(t + 0.11);
    last = tone;
  }
  const tone = last;
  tone.addEventListener('ended', () => {
    if (last !== tone) return;  // another bell came meanwhile
    last = null;
    audio.suspend();
  });
}
