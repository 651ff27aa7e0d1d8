// Runs the installer in DOSBox (the emulators package, WebAssembly): the
// installer on A: (with the further volumes of a set beside it, as on a
// CD), an empty C:, the canvas as screen and keyboard; when the
// installer ends, lists the files it put on C:.
"use strict";

// KeyboardEvent.code to the emulator's key numbers.
const KEYS = (() => {
  const k = {
    Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47, Semicolon: 59, Equal: 61,
    BracketLeft: 91, Backslash: 92, BracketRight: 93, Backquote: 96, IntlBackslash: 348,
    Escape: 256, Enter: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261,
    ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265, PageUp: 266, PageDown: 267, Home: 268, End: 269,
    CapsLock: 280, ScrollLock: 281, NumLock: 282, PrintScreen: 283, Pause: 284,
    NumpadDecimal: 330, NumpadDivide: 331, NumpadMultiply: 332, NumpadSubtract: 333, NumpadAdd: 334,
    NumpadEnter: 335, ShiftLeft: 340, ControlLeft: 341, AltLeft: 342, ShiftRight: 344, ControlRight: 345,
    AltRight: 346,
  };
  for (let i = 0; i <= 9; ++i) { k["Digit" + i] = 48 + i; k["Numpad" + i] = 320 + i; }
  for (let i = 0; i < 26; ++i) k["Key" + String.fromCharCode(65 + i)] = 65 + i;
  for (let i = 1; i <= 12; ++i) k["F" + i] = 289 + i;
  return k;
})();

// The folders of DOSBox's file system behind the drives.
const FLOPPY = "floppy", DRIVE_C = "drive-c", STATE = "state";
// The emulator makes a folder only for a file in it: C:'s holds this file
// until the batch file deletes it, before the installer starts.
const PLACEHOLDER = "PLACE.DEL";

function dosboxConf(installer) {
  return [
    "[sdl]", "autolock=false",
    "[dosbox]", "machine=vgaonly", "memsize=16",
    "[cpu]", "core=normal", "cycles=max",
    "[mixer]", "nosound=true",
    "[autoexec]",
    "@echo off",
    `mount a ${FLOPPY} -t floppy`,
    `mount c ${DRIVE_C}`,
    `mount s ${STATE}`,
    `del c:\\${PLACEHOLDER}`,
    "c:",
    "cls",
    // A batch line: % stands for itself only doubled.
    `a:\\${installer.replace(/%/g, "%%")}`,
    // The page polls for this file: the installer has ended.
    "echo ended>s:\\ENDED.TXT",
  ].join("\n") + "\n";
}

function show(text) { document.getElementById("status").textContent = text; }

function drawFrames(ci, canvas) {
  const context = canvas.getContext("2d");
  let image = null;
  ci.events().onFrameSize((w, h) => { canvas.width = w; canvas.height = h; image = null; });
  ci.events().onFrame((rgb, rgba) => {
    const w = ci.width(), h = ci.height();
    if (!image || image.width !== w || image.height !== h) {
      canvas.width = w; canvas.height = h; image = context.createImageData(w, h);
    }
    const out = image.data;
    if (rgba) {
      out.set(rgba.subarray(0, out.length));
    } else if (rgb) {
      for (let i = 0, j = 0; j < out.length; i += 3, j += 4) {
        out[j] = rgb[i]; out[j + 1] = rgb[i + 1]; out[j + 2] = rgb[i + 2]; out[j + 3] = 255;
      }
    }
    context.putImageData(image, 0, 0);
  });
}

function takeKeys(ci, canvas) {
  const send = (pressed) => (event) => {
    const code = KEYS[event.code];
    if (code === undefined) return;
    event.preventDefault();
    ci.sendKeyEvent(code, pressed);
  };
  canvas.addEventListener("keydown", send(true));
  canvas.addEventListener("keyup", send(false));
  canvas.addEventListener("mousedown", () => canvas.focus());
}

// The files below folder in DOSBox's file system tree, as DOS paths.
function filesBelow(tree, folder) {
  const start = (tree.nodes || []).find((n) => n.name === folder);
  const out = [];
  const walk = (node, path) => {
    for (const child of node.nodes || []) {
      const name = path + "\\" + child.name;
      if (child.nodes) walk(child, name); else out.push({ name: "C:" + name, size: child.size });
    }
  };
  if (start) walk(start, "");
  return out.sort((a, b) => a.name.localeCompare(b.name));
}

async function waitForEnd(ci) {
  for (;;) {
    await new Promise((r) => setTimeout(r, 500));
    const tree = await ci.fsTree();
    const state = (tree.nodes || []).find((n) => n.name === STATE);
    if (state && (state.nodes || []).some((n) => n.name.toUpperCase() === "ENDED.TXT")) return tree;
  }
}

function listInstalled(files) {
  const list = document.getElementById("files");
  list.textContent = "";
  for (const f of files) {
    const item = document.createElement("li");
    item.textContent = `${f.name} (${f.size} bytes)`;
    list.appendChild(item);
  }
  document.getElementById("installed").hidden = false;
  show(files.length ? `The installer has ended: ${files.length} files on C:.` : "The installer has ended; C: is empty.");
}

async function main() {
  const installer = document.body.dataset.installer;
  emulators.pathPrefix = "emulators/";
  const volumes = document.body.dataset.volumes.split(" ").filter((name) => name);
  const floppy = [];
  for (const name of [installer, ...volumes]) {
    const response = await fetch(encodeURIComponent(name));
    floppy.push({ path: `${FLOPPY}/${name}`, contents: new Uint8Array(await response.arrayBuffer()) });
  }
  const ci = await emulators.dosboxWorker([
    { dosboxConf: dosboxConf(installer), jsdosConf: { version: "8" } },
    ...floppy,
    { path: `${DRIVE_C}/${PLACEHOLDER}`, contents: new Uint8Array(0) },
    { path: `${STATE}/${PLACEHOLDER}`, contents: new Uint8Array(0) },
  ]);
  const canvas = document.getElementById("screen");
  drawFrames(ci, canvas);
  takeKeys(ci, canvas);
  canvas.hidden = false;
  document.getElementById("poster").hidden = true;
  canvas.focus();
  show("The installer is running.");
  listInstalled(filesBelow(await waitForEnd(ci), DRIVE_C));
}

main().catch((e) => show("DOSBox could not start: " + e));
