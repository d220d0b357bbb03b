// The PC's bell as a short quiet beep. Browsers let a page make sound only
// after the user has touched it, so the sound starts at the first key.
let audio = null;

export function allowSound() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!audio && Context) audio = new Context();
  if (audio && audio.state === 'suspended') audio.resume();
}

// A few bells in a row ring one after the other; more would only drone.
export function ring(bells) {
  if (!audio || audio.state !== 'running') return;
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
  }
}
