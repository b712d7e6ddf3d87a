// The key events the panel sends, newest first: the simulator time, the
// gauge that sent it (or what the panel was doing: an update, opening the
// panel, a scenario step), the event by name, its value, and what the
// simulator does with it; events the simulator does not know are marked.

const keptRows = 300;

export class EventLog {
    constructor(table, counter) {
        this.body = table.tBodies[0];
        this.counter = counter;
        this.effects = new Map(); // event id -> the simulator's effect
        this.gauges = [];
        this.simulated = true;
        this.count = 0;
    }

    setDictionary(events) {
        for (const event of events) {
            this.effects.set(event.id, event.effect);
        }
    }

    setLayout(layout) { this.gauges = layout.gauges.map((gauge) => gauge.name); }

    setSimulated(simulated) { this.simulated = simulated; }

    reset(rows) {
        this.body.replaceChildren();
        this.count = 0;
        this.add(rows);
    }

    add(rows) {
        const fragment = document.createDocumentFragment();
        for (const row of rows) {
            fragment.prepend(this.row(row));
            if (row.id !== undefined) {
                this.count += 1;
            }
        }
        this.body.prepend(fragment);
        while (this.body.rows.length > keptRows) {
            this.body.deleteRow(-1);
        }
        this.counter.textContent = `${this.count} events`;
    }

    row(entry) {
        const row = document.createElement('tr');
        const cell = (text, title) => {
            const td = document.createElement('td');
            td.textContent = text;
            if (title !== undefined) {
                td.title = title;
            }
            row.append(td);
            return td;
        };
        cell(entry.t.toFixed(2));
        if (entry.note !== undefined) {
            row.className = 'note';
            cell(entry.note).colSpan = 4;
            return row;
        }
        cell(typeof entry.g === 'number' ? this.gauges[entry.g] ?? `gauge ${entry.g}`
                                         : `(${entry.g})`);
        cell(entry.name ?? entry.id, entry.id);
        cell(String(entry.v));
        if (!this.simulated) {
            cell('no simulator: passive');
        } else if (entry.known) {
            const effect = this.effects.get(entry.id) ?? '';
            cell(effect, effect);
        } else {
            row.className = 'unhandled';
            cell('unhandled: the simulator does not know it');
        }
        row.dataset.event = entry.name ?? entry.id;
        return row;
    }
}
