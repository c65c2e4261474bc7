// The web interface's entry: the frame of side bar and page, in place of the
// page's opening text.
import { html, render } from "./lib/html.js";
import { Shell } from "./lib/shell.js";

const root = document.getElementById("root");
root.textContent = "";
render(html`<${Shell} />`, root);
