// Preact with htm: components are plain functions that return html`...`, so
// no build step turns the sources into something else.
import { h, htm } from "../libraries.js";

export const html = htm.bind(h);
export { render, Fragment, createContext } from "../libraries.js";
export { useState, useEffect, useRef, useMemo, useCallback, useContext, useReducer, useId, useLayoutEffect } from "../libraries.js";
