// Every token the gauges read, by name and unit, with its current value,
// editable: a value typed in (in the token's natural form: "111.30" for a
// frequency, "7000" for a squawk, a number or 0x... hex otherwise) or a
// slider over the range of a numeric one is sent to the server, which sets it
// before the next update. Tokens set that no gauge reads are listed too.

import {postJson} from './api.js';

const sliderSteps = 1000;
const sliderInterval = 50; // milliseconds between two values sent while dragging
// Values are shown at most this often: faster than one reads, and each
// change of a field costs the page a frame's work.
const showInterval = 200; // milliseconds

export class TokenInspector {
    constructor({table, filter, message}) {
        this.body = table.tBodies[0];
        this.filter = filter;
        this.message = message;
        this.rows = new Map();    // name -> { row, input, slider, info }
        this.pending = new Map(); // name -> the value to show next
        this.timer = null;
        filter.addEventListener('input', () => this.applyFilter());
    }

    setDictionary(tokens) {
        for (const info of tokens) {
            this.addRow(info.name, info);
        }
    }

    addRow(name, info) {
        const row = document.createElement('tr');
        const label = document.createElement('td');
        label.textContent = name;
        label.title =
            info !== null ? `${info.token}: ${info.meaning} (${info.gauges.join(', ')})` : '';
        const unit = document.createElement('td');
        unit.textContent = info !== null ? info.unit : '';
        unit.title =
            info !== null
                ? `range ${info.range}${info.derived ? '; the simulator recomputes it' : ''}`
                : '';
        const valueCell = document.createElement('td');
        const input = document.createElement('input');
        input.type = 'text';
        input.spellcheck = false;
        input.setAttribute('aria-label', name);
        valueCell.append(input);
        const sliderCell = document.createElement('td');
        let slider = null;
        if (info !== null && info.slider !== null) {
            slider = document.createElement('input');
            slider.type = 'range';
            slider.min = '0';
            slider.max = String(sliderSteps);
            slider.setAttribute('aria-label', `${name} slider`);
            sliderCell.append(slider);
        }
        row.append(label, unit, valueCell, sliderCell);
        row.dataset.token = name;
        this.body.append(row);
        const entry = {row, input, slider, info, sentAt: 0, timer: null};
        this.rows.set(name, entry);
        input.addEventListener('change', () => this.send(name, this.typed(entry)));
        if (slider !== null) {
            slider.addEventListener('input', () => this.slide(name, entry));
            slider.addEventListener('change', () => this.send(name, this.slid(entry)));
        }
        this.applyFilter();
        return entry;
    }

    // A typed value as the server reads it: a number where it is one, else the
    // text (a natural form or hex).
    typed(entry) {
        const text = entry.input.value.trim();
        const number = Number(text);
        const textual = entry.info !== null && entry.info.text;
        return !textual && text !== '' && Number.isFinite(number) && !/^0x/i.test(text) ? number
                                                                                        : text;
    }

    slid(entry) {
        const [from, to] = entry.info.slider;
        const value = from + ((to - from) * Number(entry.slider.value)) / sliderSteps;
        return entry.info.type === 'integer' ? Math.round(value) : value;
    }

    // While dragging: a value now and then, and the last one when it stops.
    slide(name, entry) {
        const now = performance.now();
        entry.input.value = String(this.slid(entry));
        clearTimeout(entry.timer);
        if (now - entry.sentAt >= sliderInterval) {
            entry.sentAt = now;
            this.send(name, this.slid(entry));
        } else {
            entry.timer = setTimeout(() => this.send(name, this.slid(entry)), sliderInterval);
        }
    }

    async send(name, value) {
        try {
            const reply = await postJson('/api/tokens', {token: name, value});
            this.show(reply.warning ?? `${name} set to ${value}`, reply.warning !== undefined);
        } catch (error) {
            this.show(error.message, true);
        }
    }

    show(text, warning) {
        this.message.textContent = text;
        this.message.classList.toggle('warning', warning);
    }

    // Values from the stream, by name, shown within showInterval; a field
    // being edited is left alone.
    update(values) {
        for (const [name, value] of Object.entries(values)) {
            this.pending.set(name, value);
        }
        this.timer ??= setTimeout(() => {
            this.timer = null;
            this.showPending();
        }, showInterval);
    }

    showPending() {
        const values = this.pending;
        this.pending = new Map();
        for (const [name, value] of values) {
            const entry = this.rows.get(name) ?? this.addRow(name, null);
            const editing =
                document.activeElement === entry.input || document.activeElement === entry.slider;
            if (editing) {
                continue;
            }
            entry.input.value = value === null ? '' : String(value);
            if (entry.slider !== null && typeof value === 'number') {
                const [from, to] = entry.info.slider;
                entry.slider.value =
                    String(Math.round(((value - from) / (to - from)) * sliderSteps));
            }
        }
    }

    applyFilter() {
        const wanted = this.filter.value.trim().toLowerCase();
        for (const [name, entry] of this.rows) {
            entry.row.hidden = wanted !== '' && !name.toLowerCase().includes(wanted);
        }
    }
}
