// The layout editor of serve --edit: the panel's gauges dragged to move them,
// a corner dragged to resize one in its own proportions (Shift frees them),
// snapped to a grid, aligned and spaced as a selection, nudged by the arrow
// keys, added from the module's catalogue at their native size, removed, every
// change undone and redone, while the panel runs on. The server says what the
// layout file would be (the parser's refusal, the layout checks' findings)
// and saves it; the running panel then reloads it.

import {postJson} from './api.js';
import {fingertip} from './pointer.js';

const handleSize = 8;   // CSS pixels of a corner's handle, and its reach each way for a mouse
const mostUndone = 200; // changes kept to undo
const checkAfter = 250; // milliseconds without a change before the layout is checked
const smallestSide = 8; // panel pixels a resize leaves a gauge at least
const screenColour = 'rgba(255, 194, 75, 0.8)';

// A gauge's height drawn `width` wide in its background's proportions, as
// the layout parser makes it (bench/host/panel_layout.cpp).
export function proportionalHeight(native, width) {
    return Math.max(1, Math.round(native.height * (width / native.width)));
}

function holds(gauge, point) {
    return point.x >= gauge.x && point.x < gauge.x + gauge.width && point.y >= gauge.y &&
           point.y < gauge.y + gauge.height;
}

function snapped(value, grid) { return grid > 0 ? Math.round(value / grid) * grid : value; }

function placeOf(gauge) {
    return {x: gauge.x, y: gauge.y, width: gauge.width, height: gauge.height};
}

export class LayoutEditor {
    // `elements`: the page's controls (index.html, #editor and #edit-tools).
    // `refit()` fits the panel to the page again, its size changed;
    // `onEditing(editing)` is told when editing starts and stops, before the
    // panel is drawn for it (the page shows the whole panel while editing).
    constructor({view, canvas, elements, refit, onEditing}) {
        this.view = view;
        this.onEditing = onEditing;
        this.canvas = canvas;
        this.context = canvas.getContext('2d');
        this.elements = elements;
        this.refit = refit;
        this.editing = false;
        this.served = null;        // the layout the server runs
        this.panel = null;         // width, height, background (#RRGGBB)
        this.gauges = [];          // key, name, native, x, y, width, height; in drawing order
        this.entryOf = new Map();  // key -> its entry in the layout the server runs
        this.lineOf = new Map();   // key -> its line of the layout file
        this.selected = new Set(); // keys
        this.past = [];            // the states before each change, as JSON
        this.future = [];          // the states undone
        this.nextKey = 1;
        this.base = ''; // the digest of the file's text the lines refer to
        this.file = '';
        this.unsaved = false;
        this.saving = false;
        this.savedDigest = null;
        this.findings = [];
        this.refusal = null;
        this.checkTimer = null;
        this.drag = null;
        this.listen();
    }

    // A layout the server now runs: the editor's own just saved, or the file
    // its lines refer to loaded again (a module rebuilt), each kept with its
    // history; else the file as it now is, taken afresh.
    setLayout(layout) {
        const edit = layout.edit;
        this.served = layout;
        this.file = edit.file;
        if (this.elements.catalogue.options.length === 0) {
            this.elements.catalogue.replaceChildren(...edit.catalogue.map((gauge) => {
                const option = document.createElement('option');
                option.value = gauge.name;
                option.textContent = `${gauge.name} (${gauge.width} x ${gauge.height})`;
                return option;
            }));
        }
        this.catalogue = new Map(edit.catalogue.map((gauge) => [gauge.name, gauge]));
        const saved =
            (edit.digest === this.savedDigest || (this.saving && edit.digest !== this.base)) &&
            layout.gauges.length === this.gauges.length;
        if (saved) {
            // The saved file places the editor's gauges in its order.
            this.lineOf =
                new Map(this.gauges.map((gauge, entry) => [gauge.key, layout.gauges[entry].line]));
        } else if (edit.digest !== this.base || this.panel === null) {
            if (this.unsaved) {
                this.say(`${this.file} changed on disk: the editor shows it as it is now`, 'error');
            }
            this.panel = {
                width: layout.width,
                height: layout.height,
                background: layout.background
            };
            this.gauges = layout.gauges.map((gauge) => ({
                                                key: this.nextKey++,
                                                name: gauge.name,
                                                native: gauge.native,
                                                ...placeOf(gauge),
                                            }));
            this.lineOf =
                new Map(this.gauges.map((gauge, entry) => [gauge.key, layout.gauges[entry].line]));
            this.selected.clear();
            this.past = [];
            this.future = [];
            this.unsaved = false;
        }
        // The entries the server runs, by the lines that place them.
        const entries = new Map(layout.gauges.map((gauge, entry) => [gauge.line, entry]));
        this.entryOf = new Map();
        for (const [key, line] of this.lineOf) {
            if (entries.has(line)) {
                this.entryOf.set(key, entries.get(line));
            }
        }
        this.base = edit.digest;
        this.elements.bar.hidden = false;
        this.apply();
        this.check();
    }

    listen() {
        const elements = this.elements;
        elements.toggle.addEventListener('change', () => this.setEditing(elements.toggle.checked));
        elements.undo.addEventListener('click', () => this.undo());
        elements.redo.addEventListener('click', () => this.redo());
        elements.remove.addEventListener('click', () => this.remove());
        elements.add.addEventListener('click', () => this.add(elements.catalogue.value));
        elements.save.addEventListener('click', () => this.save());
        for (const button of elements.align) {
            button.addEventListener('click', () => this.align(button.dataset.align));
        }
        for (const button of elements.space) {
            button.addEventListener('click', () => this.space(button.dataset.space));
        }
        for (const field of [elements.width, elements.height, elements.paint]) {
            field.addEventListener('change', () => this.setPanel());
        }
        elements.dpi.addEventListener('change', () => this.check());
        elements.grid.addEventListener('change', () => this.draw());
        this.canvas.addEventListener('pointerdown', (event) => this.press(event));
        this.canvas.addEventListener('pointermove', (event) => this.move(event));
        for (const name of ['pointerup', 'pointercancel']) {
            this.canvas.addEventListener(name, (event) => this.release(event));
        }
        window.addEventListener('keydown', (event) => this.key(event));
    }

    setEditing(editing) {
        this.editing = editing;
        this.onEditing?.(editing);
        this.elements.toggle.checked = editing;
        this.elements.tools.hidden = !editing;
        this.elements.checks.hidden = !editing;
        this.canvas.classList.toggle('editing', editing);
        this.apply();
    }

    grid() { return Math.max(0, Math.round(Number(this.elements.grid.value) || 0)); }

    // The panel drawn as the editor has it while editing, else as the server
    // runs it; the controls brought up to date.
    apply() {
        if (this.served === null) {
            return;
        }
        const size = [this.view.layout.width, this.view.layout.height];
        if (this.editing) {
            const places = [];
            for (const gauge of this.gauges) {
                const entry = this.entryOf.get(gauge.key);
                if (entry !== undefined) {
                    places[entry] = placeOf(gauge);
                }
            }
            this.view.arrange(this.panel, places);
        } else {
            const served = this.served;
            this.view.arrange(
                {width: served.width, height: served.height, background: served.background},
                served.gauges.map(placeOf));
        }
        if (this.view.layout.width !== size[0] || this.view.layout.height !== size[1]) {
            this.refit();
        }
        const elements = this.elements;
        elements.width.value = this.panel.width;
        elements.height.value = this.panel.height;
        elements.paint.value = this.panel.background.toLowerCase();
        elements.undo.disabled = this.past.length === 0;
        elements.redo.disabled = this.future.length === 0;
        elements.remove.disabled = this.selected.size === 0;
        elements.align.forEach((button) => { button.disabled = this.selected.size < 2; });
        elements.space.forEach((button) => { button.disabled = this.selected.size < 3; });
        this.draw();
    }

    // The editing canvas sized to the panel's.
    resize() {
        const panel = this.view.canvas;
        this.canvas.width = panel.width;
        this.canvas.height = panel.height;
        this.canvas.style.width = panel.style.width;
        this.canvas.style.height = panel.style.height;
        this.draw();
    }

    // --- Changes, undone and redone ---------------------------------------

    state() { return JSON.stringify({panel: this.panel, gauges: this.gauges}); }

    restore(state) {
        const {panel, gauges} = JSON.parse(state);
        this.panel = panel;
        this.gauges = gauges;
        const keys = new Set(gauges.map((gauge) => gauge.key));
        this.selected = new Set([...this.selected].filter((key) => keys.has(key)));
    }

    // Remembers the state before a change, to undo it.
    remember(state = this.state()) {
        this.past.push(state);
        if (this.past.length > mostUndone) {
            this.past.shift();
        }
        this.future = [];
    }

    // `change()` made to the layout, undoable.
    change(change) {
        if (this.saving) {
            return;
        }
        const before = this.state();
        change();
        if (this.state() !== before) {
            this.remember(before);
            this.changed();
        }
    }

    changed() {
        this.unsaved = true;
        this.apply();
        this.scheduleCheck();
    }

    undo() {
        if (this.past.length > 0 && !this.saving) {
            this.future.push(this.state());
            this.restore(this.past.pop());
            this.changed();
        }
    }

    redo() {
        if (this.future.length > 0 && !this.saving) {
            this.past.push(this.state());
            this.restore(this.future.pop());
            this.changed();
        }
    }

    // --- What changes a layout ---------------------------------------------

    chosen() { return this.gauges.filter((gauge) => this.selected.has(gauge.key)); }

    add(name) {
        const gauge = this.catalogue.get(name);
        if (gauge === undefined) {
            return;
        }
        this.change(() => {
            const key = this.nextKey++;
            this.gauges.push({
                key,
                name,
                native: {width: gauge.width, height: gauge.height},
                x: 0,
                y: 0,
                width: gauge.width,
                height: gauge.height
            });
            this.selected = new Set([key]);
        });
    }

    remove() {
        this.change(() => {
            this.gauges = this.gauges.filter((gauge) => !this.selected.has(gauge.key));
            this.selected.clear();
        });
    }

    // Moves the selection by dx, dy panel pixels.
    nudge(dx, dy) {
        this.change(() => {
            for (const gauge of this.chosen()) {
                gauge.x += dx;
                gauge.y += dy;
            }
        });
    }

    // The selection's edges or middles made one: left, centre, right, top,
    // middle or bottom, as far as the selection reaches.
    align(how) {
        const chosen = this.chosen();
        if (chosen.length < 2) {
            return;
        }
        const left = Math.min(...chosen.map((gauge) => gauge.x));
        const right = Math.max(...chosen.map((gauge) => gauge.x + gauge.width));
        const top = Math.min(...chosen.map((gauge) => gauge.y));
        const bottom = Math.max(...chosen.map((gauge) => gauge.y + gauge.height));
        const place = {
            left: (gauge) => { gauge.x = left; },
            centre: (gauge) => { gauge.x = Math.round((left + right - gauge.width) / 2); },
            right: (gauge) => { gauge.x = right - gauge.width; },
            top: (gauge) => { gauge.y = top; },
            middle: (gauge) => { gauge.y = Math.round((top + bottom - gauge.height) / 2); },
            bottom: (gauge) => { gauge.y = bottom - gauge.height; },
        }[how];
        this.change(() => chosen.forEach(place));
    }

    // The selection spaced evenly across or down: the first and the last
    // where they are, the gaps between neighbours made equal.
    space(how) {
        const chosen = this.chosen();
        if (chosen.length < 3) {
            return;
        }
        const [at, size] = how === 'across' ? ['x', 'width'] : ['y', 'height'];
        chosen.sort((a, b) => a[at] - b[at]);
        const first = chosen[0];
        const last = chosen[chosen.length - 1];
        const filled = chosen.reduce((sum, gauge) => sum + gauge[size], 0);
        const gap = (last[at] + last[size] - first[at] - filled) / (chosen.length - 1);
        this.change(() => {
            let next = first[at];
            for (const gauge of chosen) {
                gauge[at] = Math.round(next);
                next += gauge[size] + gap;
            }
        });
    }

    setPanel() {
        const width = Math.round(Number(this.elements.width.value));
        const height = Math.round(Number(this.elements.height.value));
        if (!(width >= 1 && width <= 16384 && height >= 1 && height <= 16384)) {
            this.say('the panel is 1 to 16384 pixels across and down', 'error');
            this.apply();
            return;
        }
        this.change(() => {
            this.panel = {width, height, background: this.elements.paint.value.toUpperCase()};
        });
    }

    // --- The pointer -------------------------------------------------------

    pointAt(event) {
        const bounds = this.canvas.getBoundingClientRect();
        return this.view.panelPoint(event.clientX - bounds.left, event.clientY - bounds.top);
    }

    // The selected gauge and corner whose handle lies under `point`, within
    // a fingertip of it for a touch.
    handleAt(point, pointerType) {
        const reach = (pointerType === 'touch' ? fingertip / 2 : handleSize) / this.view.scale;
        for (const gauge of this.chosen().reverse()) {
            for (const [right, bottom] of [[false, false], [true, false], [false, true],
                                           [true, true]]) {
                const x = gauge.x + (right ? gauge.width : 0);
                const y = gauge.y + (bottom ? gauge.height : 0);
                if (Math.abs(point.x - x) <= reach && Math.abs(point.y - y) <= reach) {
                    return {gauge, right, bottom};
                }
            }
        }
        return null;
    }

    gaugeAt(point) {
        for (let index = this.gauges.length - 1; index >= 0; index -= 1) {
            if (holds(this.gauges[index], point)) {
                return this.gauges[index];
            }
        }
        return null;
    }

    press(event) {
        if (!this.editing || this.saving || (event.pointerType === 'mouse' && event.button !== 0)) {
            return;
        }
        event.preventDefault();
        // Keys go to the panel again, not to a field last typed in.
        document.activeElement?.blur();
        this.canvas.setPointerCapture(event.pointerId);
        const point = this.pointAt(event);
        const before = this.state();
        const handle = this.handleAt(point, event.pointerType);
        if (handle !== null) {
            this.drag = {kind: 'resize', before, point, ...handle, from: placeOf(handle.gauge)};
            return;
        }
        const gauge = this.gaugeAt(point);
        if (gauge === null) {
            if (!event.shiftKey) {
                this.selected.clear();
            }
            this.drag = {kind: 'select', before, point, to: point};
        } else {
            const adding = event.shiftKey || event.ctrlKey || event.metaKey;
            const alone = !adding && this.selected.has(gauge.key) && this.selected.size > 1;
            if (adding) {
                if (this.selected.has(gauge.key)) {
                    this.selected.delete(gauge.key);
                } else {
                    this.selected.add(gauge.key);
                }
            } else if (!this.selected.has(gauge.key)) {
                this.selected = new Set([gauge.key]);
            }
            this.drag = {
                kind: 'move',
                before,
                point,
                gauge,
                alone,
                from: new Map(this.chosen().map((each) => [each.key, placeOf(each)]))
            };
        }
        this.apply();
    }

    move(event) {
        if (this.drag === null) {
            this.canvas.style.cursor =
                this.editing && this.handleAt(this.pointAt(event), event.pointerType) !== null
                    ? 'nwse-resize'
                    : 'default';
            return;
        }
        const point = this.pointAt(event);
        const drag = this.drag;
        if (drag.kind === 'select') {
            drag.to = point;
            this.draw();
            return;
        }
        if (drag.kind === 'move') {
            this.moveBy(drag, point.x - drag.point.x, point.y - drag.point.y);
        } else {
            this.resizeTo(drag, point, !event.shiftKey);
        }
        this.apply();
    }

    // The dragged gauges `dx`, `dy` from where they were, the one held
    // snapped to the grid and the rest moved with it, kept on the panel
    // where they fit on it.
    moveBy(drag, dx, dy) {
        const grid = this.grid();
        const held = drag.from.get(drag.gauge.key);
        dx = snapped(held.x + dx, grid) - held.x;
        dy = snapped(held.y + dy, grid) - held.y;
        const places = [...drag.from.values()];
        const left = Math.min(...places.map((place) => place.x));
        const top = Math.min(...places.map((place) => place.y));
        const right = Math.max(...places.map((place) => place.x + place.width));
        const bottom = Math.max(...places.map((place) => place.y + place.height));
        if (right - left <= this.panel.width) {
            dx = Math.min(Math.max(dx, -left), this.panel.width - right);
        }
        if (bottom - top <= this.panel.height) {
            dy = Math.min(Math.max(dy, -top), this.panel.height - bottom);
        }
        for (const gauge of this.chosen()) {
            const from = drag.from.get(gauge.key);
            gauge.x = Math.round(from.x + dx);
            gauge.y = Math.round(from.y + dy);
        }
    }

    // The dragged corner moved as far as the pointer has from where it took
    // the handle, the opposite one held, the moving edges snapped to the
    // grid; in the gauge's own proportions when `keep` (its height follows
    // its width).
    resizeTo(drag, point, keep) {
        const {gauge, right, bottom, from} = drag;
        const grid = this.grid();
        const anchorX = right ? from.x : from.x + from.width;
        const anchorY = bottom ? from.y : from.y + from.height;
        const cornerX = (right ? from.x + from.width : from.x) + point.x - drag.point.x;
        const cornerY = (bottom ? from.y + from.height : from.y) + point.y - drag.point.y;
        const edgeX = Math.min(Math.max(snapped(cornerX, grid), 0), this.panel.width);
        const edgeY = Math.min(Math.max(snapped(cornerY, grid), 0), this.panel.height);
        let width = Math.max(smallestSide, Math.round(Math.abs(edgeX - anchorX)));
        let height = Math.max(smallestSide, Math.round(Math.abs(edgeY - anchorY)));
        if (keep) {
            // As wide as the panel leaves room for the height that follows.
            const room = bottom ? this.panel.height - anchorY : anchorY;
            height = proportionalHeight(gauge.native, width);
            while (height > room && width > smallestSide) {
                width -= 1;
                height = proportionalHeight(gauge.native, width);
            }
        }
        gauge.width = width;
        gauge.height = height;
        gauge.x = right ? anchorX : anchorX - width;
        gauge.y = bottom ? anchorY : anchorY - height;
    }

    release(event) {
        const drag = this.drag;
        if (drag === null) {
            return;
        }
        this.drag = null;
        if (this.canvas.hasPointerCapture(event.pointerId)) {
            this.canvas.releasePointerCapture(event.pointerId);
        }
        if (drag.kind === 'select') {
            const box = {
                x: Math.min(drag.point.x, drag.to.x),
                y: Math.min(drag.point.y, drag.to.y),
                width: Math.abs(drag.to.x - drag.point.x),
                height: Math.abs(drag.to.y - drag.point.y)
            };
            for (const gauge of this.gauges) {
                if (gauge.x >= box.x && gauge.y >= box.y &&
                    gauge.x + gauge.width <= box.x + box.width &&
                    gauge.y + gauge.height <= box.y + box.height) {
                    this.selected.add(gauge.key);
                }
            }
            this.apply();
        } else if (this.state() !== drag.before) {
            this.remember(drag.before);
            this.changed();
        } else if (drag.alone) {
            // A click, not a drag, on a gauge of the selection: it alone.
            this.selected = new Set([drag.gauge.key]);
            this.apply();
        }
    }

    key(event) {
        if (!this.editing || event.target.closest?.('input, select, textarea')) {
            return;
        }
        const command = event.ctrlKey || event.metaKey;
        const step = event.shiftKey ? this.grid() || 10 : 1;
        const moves = {
            ArrowLeft: [-step, 0],
            ArrowRight: [step, 0],
            ArrowUp: [0, -step],
            ArrowDown: [0, step]
        };
        if (moves[event.key] !== undefined && this.selected.size > 0) {
            this.nudge(...moves[event.key]);
        } else if (event.key === 'Delete' || event.key === 'Backspace') {
            this.remove();
        } else if (command && event.key.toLowerCase() === 'z') {
            if (event.shiftKey) {
                this.redo();
            } else {
                this.undo();
            }
        } else if (command && event.key.toLowerCase() === 'y') {
            this.redo();
        } else if (command && event.key.toLowerCase() === 'a') {
            this.selected = new Set(this.gauges.map((gauge) => gauge.key));
            this.apply();
        } else if (event.key === 'Escape') {
            this.selected.clear();
            this.apply();
        } else {
            return;
        }
        event.preventDefault();
    }

    // --- The server's word -------------------------------------------------

    // The layout as the server takes it.
    request() {
        const dpi = Number(this.elements.dpi.value);
        return {
            panel: this.panel,
            gauges: this.gauges.map((gauge) => ({
                                        name: gauge.name,
                                        x: gauge.x,
                                        y: gauge.y,
                                        width: gauge.width,
                                        height: gauge.height,
                                        line: this.lineOf.get(gauge.key) ?? null,
                                    })),
            base: this.base,
            ...(dpi > 0 ? {screen_dpi: dpi} : {}),
        };
    }

    scheduleCheck() {
        clearTimeout(this.checkTimer);
        this.checkTimer = setTimeout(() => this.check(), checkAfter);
    }

    // Asks the server what the layout file would be; resolves once it has
    // shown what it said.
    check() {
        clearTimeout(this.checkTimer);
        const asked = this.state();
        return postJson('/api/edit/check', this.request())
            .then((answer) => {
                if (this.state() === asked) {
                    this.show(answer);
                }
            })
            .catch((error) => this.say(error.message, 'error'));
    }

    show(answer) {
        this.findings = answer.findings ?? [];
        this.refusal = answer.refusal ?? null;
        const list = this.elements.findings;
        list.replaceChildren(...this.findings.map((finding) => {
            const item = document.createElement('li');
            item.textContent = `line ${finding.line}: ${finding.text}`;
            item.dataset.fault = finding.fault;
            return item;
        }));
        this.elements.findingsCount.textContent =
            this.findings.length === 0 ? 'none' : `${this.findings.length}`;
        if (this.refusal !== null) {
            this.say(`the layout file would be refused: ${this.refusal}`, 'error');
        } else if (!this.saving) {
            this.say(this.unsaved ? 'unsaved changes' : `${this.file} as saved`, 'ok');
        }
        this.draw();
    }

    async save() {
        if (this.saving) {
            return;
        }
        this.saving = true;
        this.say(`saving ${this.file}`, 'ok');
        const response =
            await fetch('/api/edit/save', {
                method: 'POST',
                headers: {'Content-Type': 'application/json'},
                body: JSON.stringify(this.request()),
            }).catch((error) => ({ok: false, status: 0, text: async () => error.message}));
        const text = await response.text();
        let answer = {};
        try {
            answer = JSON.parse(text);
        } catch {
            answer = {message: text};
        }
        if (response.ok) {
            this.savedDigest = answer.digest;
            this.unsaved = false;
            this.saving = false;
            this.show(answer);
            this.say(`saved ${answer.saved}`, 'ok');
            return;
        }
        this.saving = false;
        if (answer.refusal !== undefined) {
            this.show(answer);
        } else {
            this.say(answer.message ?? `${response.status}`, 'error');
        }
    }

    say(text, kind) {
        this.elements.message.textContent = text;
        this.elements.message.className = kind;
    }

    // --- Drawing -----------------------------------------------------------

    draw() {
        const context = this.context;
        const view = this.view;
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.clearRect(0, 0, this.canvas.width, this.canvas.height);
        if (!this.editing || this.panel === null || view.layout === null) {
            return;
        }
        const ratio = window.devicePixelRatio || 1;
        const sx = view.pixelsX;
        const sy = view.pixelsY;
        const grid = this.grid();
        if (grid > 0 && grid * sx >= 6) {
            context.strokeStyle = 'rgba(255, 255, 255, 0.08)';
            context.lineWidth = 1;
            context.beginPath();
            for (let x = grid; x < this.panel.width; x += grid) {
                context.moveTo(Math.round(x * sx) + 0.5, 0);
                context.lineTo(Math.round(x * sx) + 0.5, this.canvas.height);
            }
            for (let y = grid; y < this.panel.height; y += grid) {
                context.moveTo(0, Math.round(y * sy) + 0.5);
                context.lineTo(this.canvas.width, Math.round(y * sy) + 0.5);
            }
            context.stroke();
        }
        const box = (gauge) => [gauge.x * sx, gauge.y * sy, gauge.width * sx, gauge.height * sy];
        context.font = `${12 * ratio}px system-ui, sans-serif`;
        // The layout's screens, the parts of the panel a display shows, as
        // the file places them.
        context.save();
        context.strokeStyle = screenColour;
        context.fillStyle = screenColour;
        context.lineWidth = ratio;
        context.setLineDash([10 * ratio, 5 * ratio]);
        for (const screen of this.served.screens ?? []) {
            context.strokeRect(...box(screen));
            context.fillText(`screen ${screen.name}`, screen.x * sx + 4 * ratio,
                             (screen.y + screen.height) * sy - 5 * ratio);
        }
        context.restore();
        // Gauges the server does not run yet: their boxes, named.
        for (const gauge of this.gauges) {
            if (!this.entryOf.has(gauge.key)) {
                context.fillStyle = 'rgba(63, 208, 255, 0.18)';
                context.fillRect(...box(gauge));
                context.fillStyle = '#E2E4E6';
                context.fillText(`${gauge.name} (drawn once saved)`, gauge.x * sx + 6 * ratio,
                                 gauge.y * sy + 16 * ratio);
            }
        }
        const flagged = new Set(this.findings.map((finding) => finding.entry));
        this.gauges.forEach((gauge, index) => {
            const selected = this.selected.has(gauge.key);
            if (!selected && !flagged.has(index)) {
                return;
            }
            context.save();
            context.lineWidth = 2 * ratio;
            context.setLineDash(selected ? [] : [6 * ratio, 4 * ratio]);
            context.strokeStyle = selected ? '#3FD0FF' : '#FF6B5E';
            context.strokeRect(...box(gauge));
            context.restore();
            if (selected) {
                context.fillStyle = '#3FD0FF';
                const half = (handleSize / 2) * ratio;
                for (const [x, y] of [[gauge.x, gauge.y], [gauge.x + gauge.width, gauge.y],
                                      [gauge.x, gauge.y + gauge.height],
                                      [gauge.x + gauge.width, gauge.y + gauge.height]]) {
                    context.fillRect(x * sx - half, y * sy - half, 2 * half, 2 * half);
                }
            }
        });
        if (this.drag?.kind === 'select') {
            const {point, to} = this.drag;
            context.strokeStyle = '#E2E4E6';
            context.lineWidth = ratio;
            context.setLineDash([4 * ratio, 3 * ratio]);
            context.strokeRect(Math.min(point.x, to.x) * sx, Math.min(point.y, to.y) * sy,
                               Math.abs(to.x - point.x) * sx, Math.abs(to.y - point.y) * sy);
        }
    }
}
