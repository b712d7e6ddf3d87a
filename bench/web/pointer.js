// The mouse and touch over the panel: a press, held and released at a panel
// point goes to the server, which gives it to the gauge drawn there (a
// repeating rectangle acts again after the host's delay, then at its rate,
// while held). A touch says how far a fingertip reaches, for the server to
// find the small rectangle it meant; it acts at once, with no wait for a
// double tap and no zoom. Hovering shows the rectangle under the pointer with
// its cursor, its tooltip id and what it sends; a switch outlines every
// clickable rectangle of the panel; the rectangles the panel holds pressed,
// this page's or another's, are outlined in red.

import {postJson} from './api.js';

// The host's cursors, by the names the layout gives them.
function arrowCursor(points) {
    const svg =
        `<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">` +
        `<path d="${points}" fill="white" stroke="black" stroke-width="1.5"/></svg>`;
    return `url("data:image/svg+xml,${encodeURIComponent(svg)}") 12 12, default`;
}
// A fingertip's width on the screen, in CSS pixels: the smallest touch
// target the common guidelines give (44 points).
export const fingertip = 44;

const cursors = new Map([
    ['up arrow', arrowCursor('M12 2 L21 12 L15 12 L15 22 L9 22 L9 12 L3 12 Z')],
    ['down arrow', arrowCursor('M12 22 L21 12 L15 12 L15 2 L9 2 L9 12 L3 12 Z')],
    ['hand', 'pointer'],
]);

export class PointerControl {
    // `learned(entry, rect)` gives the events a callback rectangle sent when
    // last pressed, or undefined.
    // `report(error)` shows a command the server refused.
    constructor({overlay, view, label, outlineSwitch, learned, report}) {
        this.overlay = overlay;
        this.context = overlay.getContext('2d');
        this.view = view;
        this.label = label;
        this.outlineSwitch = outlineSwitch;
        this.learned = learned;
        this.report = report;
        this.hover = null;
        this.pressed = null; // the pointer holding a press, and what it pressed
        this.held = [];      // [entry, rect] of every press the panel holds
        // The mouse commands go one after another: sent at once, over the
        // browser's several connections, a release could overtake its press.
        this.sending = Promise.resolve();
        // The key the server gave this page's stream: each viewer holds a
        // press of its own, released when its stream ends.
        this.viewer = null;
        this.showsLabels = true;
        overlay.addEventListener('pointermove', (event) => this.move(event));
        overlay.addEventListener('pointerleave', () => this.leave());
        overlay.addEventListener('pointerdown', (event) => this.press(event));
        for (const name of ['pointerup', 'pointercancel', 'lostpointercapture']) {
            overlay.addEventListener(name, (event) => this.release(event));
        }
        // A window left with the mouse button down hears no release; a finger
        // on it holds on while another window takes a touch.
        window.addEventListener('blur', () => {
            if (this.pressed?.mouse) {
                this.release(null);
            }
        });
        // A long touch would open the browser's menu rather than hold a knob.
        overlay.addEventListener('contextmenu', (event) => event.preventDefault());
        outlineSwitch.addEventListener('change', () => this.redraw());
    }

    // The overlay sized to the panel canvas.
    resize() {
        this.overlay.width = this.view.canvas.width;
        this.overlay.height = this.view.canvas.height;
        this.overlay.style.width = this.view.canvas.style.width;
        this.overlay.style.height = this.view.canvas.style.height;
        this.redraw();
    }

    hitAt(event) {
        const bounds = this.overlay.getBoundingClientRect();
        const point = this.view.panelPoint(event.clientX - bounds.left, event.clientY - bounds.top);
        return {point, hit: this.view.hitTest(point)};
    }

    move(event) {
        if (event.pointerType === 'touch') {
            return;
        }
        const {hit} = this.hitAt(event);
        this.hover = hit;
        this.overlay.style.cursor =
            hit !== null && hit.child !== null ? cursors.get(hit.cursor) ?? 'default' : 'default';
        this.showLabel(hit, event);
        this.redraw();
    }

    leave() {
        this.hover = null;
        this.label.hidden = true;
        this.overlay.style.cursor = 'default';
        this.redraw();
    }

    press(event) {
        if (event.pointerType === 'mouse' && event.button !== 0) {
            return;
        }
        event.preventDefault();
        this.release(null);
        const {point, hit} = this.hitAt(event);
        if (hit === null) {
            return;
        }
        this.overlay.setPointerCapture(event.pointerId);
        const touch = event.pointerType === 'touch';
        this.pressed = {
            pointer: event.pointerId,
            mouse: event.pointerType === 'mouse',
            hit: touch ? null : hit
        };
        const command = {action: 'press', x: point.x, y: point.y};
        if (touch) {
            command.reach = fingertip / 2 / this.view.scale;
        } else {
            this.hover = hit;
            this.showLabel(hit, event);
        }
        this.send(command);
        this.redraw();
    }

    release(event) {
        if (this.pressed === null || (event !== null && event.pointerId !== this.pressed.pointer)) {
            return;
        }
        this.pressed = null;
        this.send({action: 'release'});
        this.redraw();
    }

    send(command) {
        const named = this.viewer === null ? command : {...command, viewer: this.viewer};
        this.sending = this.sending.then(() => postJson('/api/mouse', named).catch(this.report));
    }

    // What the rectangle under the pointer is and does.
    describe(hit) {
        const lines = [hit.gauge.name, `tooltip id ${hit.tooltip ?? 'none'}`];
        const rect = hit.child;
        if (rect === null) {
            lines.push('no clickable area here');
            return lines;
        }
        if (rect.event !== undefined) {
            lines.push(`sends ${rect.event.name ?? 'an unnamed event'} (${rect.event.id})`);
        } else if (rect.callback) {
            const sent = this.learned(hit.entry, hit.rect);
            if (sent === undefined) {
                lines.push('runs the gauge\u2019s mouse callback (not pressed yet)');
            } else if (sent.length === 0) {
                lines.push('runs the gauge\u2019s mouse callback; last press sent nothing');
            } else {
                const names =
                    sent.map((event) => `${event.name ?? event.id} (${event.id}, ${event.v})`);
                lines.push(
                    `runs the gauge\u2019s mouse callback; last press sent ${names.join(', ')}`);
            }
        }
        if (rect.repeat) {
            lines.push('repeats while held');
        }
        return lines;
    }

    // The rectangles the panel holds pressed, as the server says.
    setHeld(held) {
        this.held = held;
        this.redraw();
    }

    // Whether hovering shows its label (not in panel-only mode).
    setLabels(shown) {
        this.showsLabels = shown;
        if (!shown) {
            this.label.hidden = true;
        }
    }

    showLabel(hit, event) {
        if (hit === null || !this.showsLabels) {
            this.label.hidden = true;
            return;
        }
        this.fillLabel(hit);
        this.label.hidden = false;
        const area = this.label.parentElement.getBoundingClientRect();
        const x = event.clientX - area.left + 16;
        const y = event.clientY - area.top + 16;
        this.label.style.left = `${Math.min(x, area.width - this.label.offsetWidth - 4)}px`;
        this.label.style.top = `${Math.min(y, area.height - this.label.offsetHeight - 4)}px`;
    }

    fillLabel(hit) {
        this.label.replaceChildren(
            ...this.describe(hit).map((line) => {
                const row = document.createElement('div');
                row.textContent = line;
                return row;
            }),
        );
    }

    // Brings the hover label up to date when a press has told what a
    // callback rectangle sends.
    refreshLabel() {
        if (this.hover !== null && !this.label.hidden) {
            this.fillLabel(this.hover);
        }
    }

    redraw() {
        const context = this.context;
        const view = this.view;
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.clearRect(0, 0, this.overlay.width, this.overlay.height);
        if (view.layout === null) {
            return;
        }
        const outline = (gauge, rect, colour, width, dashed) => {
            const sx = (view.pixelsX * gauge.width) / gauge.native.width;
            const sy = (view.pixelsY * gauge.height) / gauge.native.height;
            context.save();
            context.strokeStyle = colour;
            context.lineWidth = width;
            context.setLineDash(dashed ? [6, 4] : []);
            const [x, y, boxWidth, boxHeight] = rect.box;
            context.strokeRect(
                Math.round((gauge.x - view.area.x) * view.pixelsX + x * sx) + width / 2,
                Math.round((gauge.y - view.area.y) * view.pixelsY + y * sy) + width / 2,
                Math.round(boxWidth * sx) - width,
                Math.round(boxHeight * sy) - width,
            );
            context.restore();
        };
        const ratio = window.devicePixelRatio || 1;
        if (this.outlineSwitch.checked) {
            for (const gauge of view.gauges) {
                for (const rect of gauge.mouse) {
                    if (rect.entry === 'child') {
                        outline(gauge, rect, rect.event !== undefined ? '#3FD0FF' : '#FFB43F',
                                ratio, rect.repeat);
                    }
                }
            }
        }
        const pressed = '#FF4F4F';
        for (const [entry, rect] of this.held) {
            const gauge = view.gauges[entry];
            if (gauge?.mouse[rect] !== undefined) {
                outline(gauge, gauge.mouse[rect], pressed, 2 * ratio, false);
            }
        }
        const shown = this.pressed !== null ? this.pressed.hit : this.hover;
        if (shown !== null && shown.child !== null) {
            outline(shown.gauge, shown.child, this.pressed !== null ? pressed : '#FFFFFF',
                    2 * ratio, false);
        }
    }

    // For tests and measurements: the state of the hover label.
    labelText() { return this.label.hidden ? '' : this.label.innerText; }
}
