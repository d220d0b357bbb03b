// The page's program sleeps on this worker's timers: a tab in the
// background slows the page's own to one a second or less, a worker's not.
onmessage = ({ data: { id, ms } }) => {
  setTimeout(() => postMessage(id), ms);
};
