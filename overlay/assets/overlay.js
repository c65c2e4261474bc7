// The overlay page's script: it marks that it ran, so a loaded page can be told
// from one whose script was blocked.
document.getElementById("overlay-root").dataset.ready = "yes";
