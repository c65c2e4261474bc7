// The web interface's entry: the frame of side bar and page, in place of the
// page's opening text.
// First (index.html also runs it on its own), so the home page's requests leave
// before the rest is evaluated.
import "./features/home/early.js";
import { html, render } from "./lib/html.js";
import { Shell } from "./lib/shell.js";

const root = document.getElementById("root");
root.textContent = "";
render(html`<${Shell} />`, root);
