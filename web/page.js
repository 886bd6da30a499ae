"use strict";
// The page's script moves text between the fields and the module (web/web.cpp) and lays out what
// the module answers. Every rule is the module's: the cipher, the line breaks dropped, the empty
// fields, the worksheet, the check and its words.
(() => {
  const MODULE = "@MODULE@";
  const FIELD = { Edit1: 0, Edit2: 1, Hand: 2 };
  const byId = (id) => document.getElementById(id);

  // Compiled at once rather than in the background: a module this small takes a millisecond or
  // two, fewer than the round trips of waiting for it.
  const load = () => {
    const bytes = Uint8Array.fromBase64
      ? Uint8Array.fromBase64(MODULE)
      : Uint8Array.from(atob(MODULE), (c) => c.charCodeAt(0));
    return new WebAssembly.Instance(new WebAssembly.Module(bytes), {});
  };
  let instance;
  try {
    instance = load();
  } catch (error) {
    // Without the module the page can do nothing: it says so rather than show dead buttons.
    byId("Unsupported").hidden = false;
    for (const id of ["Form1", "Work"]) {
      byId(id).hidden = true;
    }
    throw error;
  }
  const m = instance.exports;
  if (m._initialize) {
    m._initialize();
  }

  const units = (pointer, length) => new Uint16Array(m.memory.buffer, pointer, length);
  const put = (field, text) => {
    const room = units(m.drenvik_field(field, text.length), text.length);
    for (let i = 0; i < text.length; ++i) {
      room[i] = text.charCodeAt(i);
    }
  };
  // Results, reports and JSON are well-formed UTF-16, which the browser's decoder reads fastest;
  // a field's mended text is taken code unit by code unit, so that a lone surrogate comes back as
  // it went.
  const decoder = new TextDecoder("utf-16le");
  const out = () => decoder.decode(units(m.drenvik_out(), m.drenvik_out_units()));
  const outExactly = () => {
    const all = units(m.drenvik_out(), m.drenvik_out_units());
    let text = "";
    for (let i = 0; i < all.length; i += 8192) {
      text += String.fromCharCode.apply(null, all.subarray(i, i + 8192));
    }
    return text;
  };
  const field = (id) => byId(id);
  const putFields = () => {
    for (const id of Object.keys(FIELD)) {
      put(FIELD[id], field(id).value);
    }
  };

  // Captions and labels from the forms; "&" letters underlined and pressed with Alt.
  m.drenvik_forms();
  const forms = JSON.parse(out());
  const mnemonics = { main: new Map(), about: new Map() };
  for (const [formName, form] of Object.entries(forms)) {
    const prefix = formName === "Form2" ? "Form2" : "";
    const caption = byId(formName + "Caption");
    caption.textContent = form.caption;
    if (formName === "Form1") {
      document.title = form.caption;
    }
    for (const c of form.controls) {
      const element = byId(prefix + c.name);
      if (!element) {
        continue;
      }
      if (c.kind !== "label") {
        element.disabled = !c.enabled;
      }
      if (c.kind === "edit") {
        element.readOnly = c.readOnly;
        continue;
      }
      element.textContent = "";
      if (c.mnemonic === null) {
        element.textContent = c.text;
        continue;
      }
      const letter = c.text[c.mnemonic];
      const underlined = document.createElement("u");
      underlined.textContent = letter;
      element.append(c.text.slice(0, c.mnemonic), underlined, c.text.slice(c.mnemonic + 1));
      if (c.enabled) {
        element.setAttribute("aria-keyshortcuts", "Alt+" + letter.toUpperCase());
      }
      mnemonics[formName === "Form2" ? "about" : "main"].set(letter.toLowerCase(), element.id);
    }
  }

  const about = byId("Form2");
  // Alt with a letter presses the button whatever the browser's own access-key modifiers are.
  // Ctrl+Alt is AltGr on some keyboards and types a character, so it is left alone.
  const letterOf = (event) => {
    if (/^[a-z]$/i.test(event.key)) {
      return event.key.toLowerCase();
    }
    const code = /^Key([A-Z])$/.exec(event.code);
    return code ? code[1].toLowerCase() : null;
  };
  window.addEventListener(
    "keydown",
    (event) => {
      if (about.open && event.key === "Escape") {
        // Escape leaves About open, as in the desktop windows.
        event.preventDefault();
        return;
      }
      if (!event.altKey || event.ctrlKey || event.metaKey) {
        return;
      }
      const letter = letterOf(event);
      const id = letter && mnemonics[about.open ? "about" : "main"].get(letter);
      if (!id) {
        return;
      }
      event.preventDefault();
      const button = byId(id);
      if (!button.disabled) {
        button.click();
      }
    },
    true,
  );
  about.addEventListener("cancel", (event) => event.preventDefault());

  // Line breaks never reach Message, Key or Your result, however the text arrives: typed, pasted
  // and dropped text is mended before it goes in, so that it stays one undo step; an input
  // method's text, which the browser has already put in with its breaks made spaces, is put in
  // again from what the input method gave; anything else is mended after.
  const mended = (id, text, cursor) => {
    put(FIELD[id], text);
    const at = m.drenvik_mend(FIELD[id], cursor);
    return at < 0 ? null : { text: outExactly(), cursor: at };
  };
  document.addEventListener("beforeinput", (event) => {
    const id = event.target.id;
    if (!(id in FIELD) || !event.cancelable) {
      return;
    }
    const data = event.data ?? event.dataTransfer?.getData("text/plain") ?? null;
    const typed = /^insert(Text|FromPaste|FromDrop|ReplacementText)$/.test(event.inputType);
    if (data === null || !typed) {
      return;
    }
    const fixed = mended(id, data, data.length);
    if (fixed) {
      event.preventDefault();
      document.execCommand("insertText", false, fixed.text);
    }
  });
  const mend = (element, text, cursor) => {
    const fixed = mended(element.id, text, cursor);
    if (fixed) {
      element.value = fixed.text;
      element.setSelectionRange(fixed.cursor, fixed.cursor);
    }
  };
  document.addEventListener("input", (event) => {
    const element = event.target;
    if (element.id in FIELD && !event.isComposing) {
      mend(element, element.value, element.selectionStart ?? 0);
    }
  });
  let composing = null;
  document.addEventListener("compositionstart", (event) => {
    const element = event.target;
    if (element.id in FIELD) {
      const { value, selectionStart, selectionEnd } = element;
      composing = { before: value, start: selectionStart, end: selectionEnd };
    }
  });
  document.addEventListener("compositionend", (event) => {
    const element = event.target;
    const begun = composing;
    composing = null;
    if (!(element.id in FIELD)) {
      return;
    }
    if (!begun || mended(element.id, event.data, event.data.length) === null) {
      mend(element, element.value, element.selectionStart ?? 0);
      return;
    }
    const text = begun.before.slice(0, begun.start) + event.data + begun.before.slice(begun.end);
    mend(element, text, begun.start + event.data.length);
  });

  // The worksheet as a table a screen reader reads row by row: each row's label its header, in
  // parts of a few groups so that a phone's width holds one.
  const table = byId("Worksheet");
  let checked = false;
  const showSheet = () => {
    for (const part of table.querySelectorAll("tbody")) {
      part.remove();
    }
    if (!m.drenvik_worksheet(checked ? 1 : 0)) {
      return false;
    }
    const sheet = JSON.parse(out());
    for (let first = 0; first < sheet.shown; first += sheet.part) {
      const part = document.createElement("tbody");
      for (const row of sheet.rows) {
        const tr = part.insertRow();
        tr.className = row.part;
        const th = document.createElement("th");
        th.scope = "row";
        th.textContent = row.label;
        tr.append(th);
        for (let k = first; k < Math.min(first + sheet.part, sheet.shown); ++k) {
          const td = tr.insertCell();
          td.textContent = row.cells[k];
          if (k % sheet.groupSize === 0 && k !== first) {
            td.classList.add("group");
          }
          if (k >= sheet.paddingFrom) {
            td.classList.add("padding");
          }
        }
      }
      table.append(part);
    }
    table.hidden = false;
    byId("SheetNote").textContent = sheet.note;
    return true;
  };

  const report = byId("Report");
  const run = (operation) => {
    putFields();
    if (!m.drenvik_run(operation)) {
      return;
    }
    field("Edit3").value = out();
    checked = false;
    report.textContent = "";
    showSheet();
  };
  byId("Button1").addEventListener("click", () => run(0));
  byId("Button2").addEventListener("click", () => run(1));
  byId("Check").addEventListener("click", () => {
    putFields();
    const agrees = m.drenvik_check();
    if (agrees < 0) {
      return;
    }
    // One paragraph a line, so that a line that wraps keeps its indent.
    report.replaceChildren(
      ...out()
        .split("\n")
        .filter((line) => line !== "")
        .map((line) => Object.assign(document.createElement("div"), { textContent: line })),
    );
    checked = true;
    showSheet();
  });
  // The sheet of the fields as they are now, printed as the print style sheet lays it out.
  byId("Print").addEventListener("click", () => {
    putFields();
    if (showSheet()) {
      window.print();
    }
  });

  byId("Button4").addEventListener("click", () => about.showModal());
  byId("Form2Button1").addEventListener("click", () => about.close());

  // Clear all keeps nothing: each field is made anew, so that no undo can bring its text back,
  // and the module's copies are overwritten.
  const clearAll = () => {
    for (const id of ["Edit1", "Edit2", "Edit3", "Hand"]) {
      const old = field(id);
      const fresh = old.cloneNode(false);
      fresh.value = "";
      const focused = document.activeElement === old;
      old.replaceWith(fresh);
      // Alt+C pressed in a field leaves the focus there, as in the windows.
      if (focused) {
        fresh.focus();
      }
    }
    m.drenvik_clear();
    checked = false;
    report.textContent = "";
    for (const part of table.querySelectorAll("tbody")) {
      part.remove();
    }
    table.hidden = true;
    byId("SheetNote").textContent = "";
  };
  byId("Button5").addEventListener("click", clearAll);
  // Leaving the page, and coming back to it from the back-forward cache, shows empty fields.
  window.addEventListener("pagehide", clearAll);
  window.addEventListener("pageshow", (event) => {
    if (event.persisted) {
      clearAll();
    }
  });

  document.documentElement.dataset.ready = "yes";
})();
