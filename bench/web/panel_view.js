// The panel on a canvas: each gauge drawn from the element results the
// server streams, with the conventions of kavbench's renderer, sharp at the
// screen's pixel density. Between the host's 18 updates a second every
// needle turns, and every slider, moving picture and sprite moves, linearly
// over one update period from where it is shown toward where the update put
// it: a needle by the degrees the server says it turned (the way it travels,
// never more than its turn limit per update), a sprite the short way round.
// Icons, texts and visibility change at once. Only gauges that change are
// drawn again.
//
// By day or at night: at night each gauge's pictures and text are lit by the
// lamps the server names for it, at the levels it sends as the switch strip
// sets them, the panel's paint by the panel's lamps. A gauge the screen shows
// larger than its bitmaps (by more than the renderer's tenth) is drawn from
// its faces painted afresh at that size, fetched from the server once the
// size has held still; until they come it is drawn from its bitmaps. When
// the lamps change (a dimmer turning), the gauges are lit anew a few at a
// frame, in turn, so that the motion stays smooth while their pictures are
// lit again.

import {Lights} from './lighting.js';
import {drawPicture, PictureSet} from './pictures.js';
import {drawString, useTextLayout} from './text.js';

export const updatePeriod = 1000 / 18; // milliseconds
const keptLooks = 8;                   // copies an element keeps of how it looked (drawSettled)
const facesAfter = 200;   // milliseconds a size holds still before its faces are fetched
const relightBudget = 12; // milliseconds of a frame spent lighting gauges anew, past the first

function radians(degrees) { return (degrees * Math.PI) / 180; }

function fold(degrees) {
    let folded = degrees % 360;
    if (folded > 180) {
        folded -= 360;
    } else if (folded <= -180) {
        folded += 360;
    }
    return folded;
}

// The bitmap ids an element draws: a moving element's or sprite's picture,
// then its window.
function bitmapIds(element) { return element.bitmaps; }

// An element's box at its position (gauge pixels): its text box, or its
// picture's size.
function boundsOf(element, size) {
    const [x, y] = element.position;
    return {x, y, width: size[0], height: size[1]};
}

// One element's shown state: what the last update gave, and the motion toward it.
class ElementState {
    constructor(view) { this.set(view); }

    // Takes a view whole, with no motion: a new panel, a viewer that has just
    // connected, an element shown again.
    set(view) {
        this.hidden = view.h === true;
        this.image = view.i ?? 0;
        this.text = view.s ?? '';
        this.to = {angle: view.r ?? 0, x: view.x ?? 0, y: view.y ?? 0, a: view.a ?? 0};
        this.from = {...this.to};
        this.start = 0;
    }

    // The moving values at `now`.
    at(now) {
        const f = Math.min(Math.max((now - this.start) / updatePeriod, 0), 1);
        const shown = {};
        for (const key of ['angle', 'x', 'y', 'a']) {
            shown[key] = this.from[key] + (this.to[key] - this.from[key]) * f;
        }
        return shown;
    }

    // Takes the fields that changed in an update; returns whether anything
    // now moves.
    change(fields, now) {
        if ('h' in fields && fields.h !== this.hidden) {
            if (fields.h) {
                this.hidden = true;
                return false;
            }
            this.set(fields);
            return false;
        }
        if ('i' in fields) {
            this.image = fields.i;
        }
        if ('s' in fields) {
            this.text = fields.s;
        }
        const moving = 'r' in fields || 'x' in fields || 'y' in fields || 'a' in fields;
        if (!moving) {
            return false;
        }
        this.from = this.at(now);
        const to = {...this.to};
        if ('r' in fields) {
            // Turned from where the last update left it, then held to the exact
            // rotation the server gave (whole turns apart).
            const turned = to.angle + fields.d;
            to.angle = fields.r + 360 * Math.round((turned - fields.r) / 360);
        }
        if ('x' in fields) {
            to.x = fields.x;
        }
        if ('y' in fields) {
            to.y = fields.y;
        }
        if ('a' in fields) {
            to.a += fold(fields.a - to.a);
        }
        this.to = to;
        this.start = now;
        return true;
    }
}

export class PanelView {
    constructor(canvas) {
        this.canvas = canvas;
        this.context = canvas.getContext('2d');
        this.layout = null;
        this.pictures = null;
        this.gauges = [];
        this.screen = null;  // the name of the part of the panel shown, or null: all of it
        this.area = null;    // that part, in panel pixels
        this.scale = 1;      // CSS pixels per panel pixel
        this.frames = 0;     // frames drawn
        this.onFrame = null; // called after each frame drawn, for measurements
        this.onError = null; // called with a fault of fetching faces
        this.lighting = 'day';
        this.levels = {instruments: 0, panel: 0}; // the lamps at night, 0 off to 1 full
        this.lights = null;
        this.paint = '#000000'; // the panel's paint as shown
        this.paintLight = null;
        this.relighting = []; // gauges drawn in other lights than their lamps' now, in turn
        this.faceTimer = null;
        this.faceLoads = new Map(); // "face|ids" -> the fetch of a gauge's faces
        this.facesWaiting = [];     // resolved once no faces are due
    }

    // A new panel: its layout, and every bitmap it draws fetched before it is
    // shown.
    async setLayout(layout) {
        const pictures = new PictureSet(layout.bitmaps);
        const ids = new Set(layout.gauges.flatMap((gauge) => gauge.elements.flatMap(bitmapIds)));
        await pictures.load(ids);
        this.layout = layout;
        this.pictures = pictures;
        this.lights = new Lights(layout.lighting.model);
        useTextLayout(layout.text);
        this.relighting = [];
        this.faceLoads.clear();
        this.gauges = layout.gauges.map((gauge) => ({
                                            ...gauge,
                                            ids: new Set(gauge.elements.flatMap(bitmapIds)),
                                            states: gauge.elements.map(() => new ElementState({})),
                                            movingUntil: 0,
                                            drawnAt: -1,
                                            dirty: true,
                                            hidden: false, // left out by an editor
                                            face: '', // the faces it is drawn from: '' as carried
                                            light: null, // NightLights, or null by day
                                            textLight: null,
                                            wanted: {light: null, textLight: null},
                                            settled: [],
                                        }));
        this.area = this.areaOf(this.screen) ?? this.areaOf(null);
        this.relight();
        this.resize(this.scale);
    }

    // The part of the panel a screen of the layout shows, by name, or the
    // whole panel for null; undefined for a name the layout does not have.
    areaOf(screen) {
        const whole = {x: 0, y: 0, width: this.layout.width, height: this.layout.height};
        return screen === null ? whole : this.layout.screens.find((each) => each.name === screen);
    }

    // Shows the screen of that name (null: the whole panel); false when the
    // layout has none of that name, and the whole panel is shown.
    setScreen(screen) {
        this.screen = screen;
        if (this.layout === null) {
            return true;
        }
        const area = this.areaOf(screen);
        this.area = area ?? this.areaOf(null);
        this.resize(this.scale);
        return area !== undefined;
    }

    // 'day' or 'night'.
    setLighting(lighting) {
        this.lighting = lighting;
        this.relight();
    }

    // The lamps' levels at night, as the server computes them from the
    // switch strip.
    setLights(levels) {
        this.levels = levels;
        this.relight();
    }

    // Each gauge's light and the paint's from the lighting and the lamps: the
    // paint at once, a gauge lit otherwise than it is drawn queued to be lit
    // anew (draw).
    relight() {
        if (this.layout === null) {
            return;
        }
        const night = this.lighting === 'night';
        const lightOf = (lamps) =>
            night && lamps !== null ? this.lights.at(this.levels[lamps]) : null;
        const paintLight = lightOf('panel');
        const paint =
            paintLight === null ? this.layout.background : paintLight.css(this.layout.background);
        const repaint = paint !== this.paint;
        this.paint = paint;
        this.paintLight = paintLight;
        for (const gauge of this.gauges) {
            gauge.wanted = {
                light: lightOf(gauge.lamps.pictures),
                textLight: lightOf(gauge.lamps.text),
            };
            if (!litAsWanted(gauge) && !this.relighting.includes(gauge)) {
                this.relighting.push(gauge);
            }
            gauge.dirty ||= repaint;
        }
        this.forgetUnused();
        if (repaint && this.canvas.width > 0) {
            this.context.fillStyle = this.paint;
            this.context.setTransform(1, 0, 0, 1, 0, 0);
            this.context.fillRect(0, 0, this.canvas.width, this.canvas.height);
        }
    }

    // Whether every gauge is drawn in its lamps' light now.
    relit() { return this.relighting.length === 0; }

    // Forgets the pictures of faces and lights no gauge is drawn in, and the
    // lights no gauge is drawn in or waits for.
    forgetUnused() {
        const faces = new Set(['', ...this.gauges.map((gauge) => gauge.face)]);
        const drawn = new Set();
        const levels = new Set(this.paintLight ? [this.paintLight.level] : []);
        for (const gauge of this.gauges) {
            if (gauge.light !== null) {
                gauge.light.keys().forEach((key) => drawn.add(key));
            }
            for (const light of [gauge.light, gauge.textLight, gauge.wanted.light,
                                 gauge.wanted.textLight]) {
                if (light !== null) {
                    levels.add(light.level);
                }
            }
        }
        this.pictures.keepOnly(faces, drawn);
        this.lights.keepOnly(levels);
    }

    // The faces a gauge is to be drawn from at the canvas's size: '' (its
    // bitmaps as carried) unless the screen shows it more than the
    // renderer's tenth larger than they are, else its scale across and down
    // in the server's steps, within what it paints ("1.5882,1.5842").
    wantedFace(gauge) {
        const painting = this.layout.painting;
        const scaleX = (this.pixelsX * gauge.width) / gauge.native.width;
        const scaleY = (this.pixelsY * gauge.height) / gauge.native.height;
        if (!(scaleX > painting.beyond || scaleY > painting.beyond)) {
            return '';
        }
        let widest = 1;
        let tallest = 1;
        for (const id of gauge.ids) {
            const carried = this.pictures.carried(id);
            widest = Math.max(widest, carried.width);
            tallest = Math.max(tallest, carried.height);
        }
        const steps = painting.steps;
        const stepped = (scale, length) => Math.min(
            Math.max(Math.round(scale * steps), Math.round(painting.least_scale * steps)),
            Math.round(painting.most_scale * steps),
            Math.floor((painting.most_side * steps) / length),
        );
        const x = stepped(scaleX, widest);
        const y = stepped(scaleY, tallest);
        if (!(x > painting.beyond * steps || y > painting.beyond * steps)) {
            return '';
        }
        const decimals = Math.round(Math.log10(steps));
        return `${(x / steps).toFixed(decimals)},${(y / steps).toFixed(decimals)}`;
    }

    // Fetches the faces of every gauge drawn from faces of another size than
    // the canvas wants; each gauge is drawn again from them once all of its
    // have come. The server paints a gauge once for all its bitmaps, so the
    // first bitmap of every gauge is asked for first: the browser's few
    // connections then wait on paintings of different gauges at once.
    fetchFaces() {
        this.faceTimer = null;
        const pictures = this.pictures;
        const rounds = [];
        for (const gauge of this.gauges) {
            const face = this.wantedFace(gauge);
            if (face === gauge.face || !gauge.shown) {
                continue;
            }
            const adopt = () => {
                if (this.pictures === pictures && this.wantedFace(gauge) === face) {
                    gauge.face = face;
                    forgetSettled(gauge);
                    gauge.dirty = true;
                    this.forgetUnused();
                }
            };
            if (face === '' || pictures.has(gauge.ids, face)) {
                adopt();
                continue;
            }
            const key = `${face}|${[...gauge.ids].join(',')}`;
            let load = this.faceLoads.get(key);
            if (load === undefined) {
                const fetches = [...gauge.ids].map((id, round) => {
                    const started = new Promise((resolve) => (rounds[round] ??= []).push(resolve))
                                        .then(() => pictures.fetch(id, face));
                    return started;
                });
                load = Promise.all(fetches)
                           .then((fetched) => pictures.keep(face, fetched))
                           .finally(() => this.faceLoads.delete(key));
                this.faceLoads.set(key, load);
            }
            load.then(adopt, (error) => this.onError?.(error)).finally(() => this.settleFaces());
        }
        for (const round of rounds) {
            for (const start of round ?? []) {
                start();
            }
        }
        this.settleFaces();
    }

    // Resolves once every face due has come (or failed) and no size waits to
    // hold still.
    facesReady() {
        return new Promise((resolve) => {
            this.facesWaiting.push(resolve);
            this.settleFaces();
        });
    }

    settleFaces() {
        if (this.faceTimer === null && this.faceLoads.size === 0) {
            for (const resolve of this.facesWaiting.splice(0)) {
                resolve();
            }
        }
    }

    // Every element's view, as a snapshot gives them.
    setViews(views) {
        views.forEach((elements, entry) => {
            const gauge = this.gauges[entry];
            elements.forEach((view, index) => gauge.states[index].set(view));
            gauge.dirty = true;
        });
    }

    // The changes of one update: [entry, element, fields] each.
    applyChanges(changes, now) {
        for (const [entry, index, fields] of changes) {
            const gauge = this.gauges[entry];
            if (gauge === undefined || gauge.states[index] === undefined) {
                continue;
            }
            if (gauge.states[index].change(fields, now)) {
                gauge.movingUntil = now + updatePeriod;
            }
            gauge.dirty = true;
        }
    }

    // Sizes the canvas to `scale` CSS pixels per panel pixel, backed by the
    // screen's own pixels.
    resize(scale) {
        this.scale = scale;
        if (this.layout === null) {
            return;
        }
        const area = this.area;
        const ratio = window.devicePixelRatio || 1;
        const width = Math.max(1, Math.round(area.width * scale * ratio));
        const height = Math.max(1, Math.round(area.height * scale * ratio));
        this.canvas.style.width = `${(area.width * scale).toFixed(3)}px`;
        this.canvas.style.height = `${(area.height * scale).toFixed(3)}px`;
        this.canvas.width = width;
        this.canvas.height = height;
        this.pixelsX = width / area.width;
        this.pixelsY = height / area.height;
        this.place();
    }

    // Each gauge's pixels of the canvas where its place puts them, and the
    // panel painted afresh; faces of the sizes shown fetched once they hold
    // still.
    place() {
        const area = this.area;
        for (const gauge of this.gauges) {
            forgetSettled(gauge);
            const left = Math.floor((gauge.x - area.x) * this.pixelsX);
            const top = Math.floor((gauge.y - area.y) * this.pixelsY);
            gauge.device = {
                x: left,
                y: top,
                width: Math.ceil((gauge.x - area.x + gauge.width) * this.pixelsX) - left,
                height: Math.ceil((gauge.y - area.y + gauge.height) * this.pixelsY) - top,
            };
            // A gauge off the part shown, or left out by an editor, is neither
            // drawn nor painted afresh.
            gauge.shown = !gauge.hidden && overlaps(gauge, area);
            gauge.dirty = true;
        }
        // Gauges sharing pixels are drawn again together, in layout order.
        for (const gauge of this.gauges) {
            gauge.sharing =
                this.gauges.filter((other) => other.shown && overlaps(gauge.device, other.device));
        }
        this.context.fillStyle = this.paint;
        this.context.setTransform(1, 0, 0, 1, 0, 0);
        this.context.fillRect(0, 0, this.canvas.width, this.canvas.height);
        clearTimeout(this.faceTimer);
        this.faceTimer = setTimeout(() => this.fetchFaces(), facesAfter);
    }

    // The panel as an editor arranges it: its size and paint (`panel`:
    // width, height, background) and each entry at places[entry] (x, y,
    // width, height in panel pixels), or left out where that is null.
    arrange(panel, places) {
        const resized = panel.width !== this.layout.width || panel.height !== this.layout.height;
        this.layout = {...this.layout, ...panel};
        this.area = this.areaOf(this.screen) ?? this.areaOf(null);
        this.gauges.forEach((gauge, entry) => {
            const place = places[entry] ?? null;
            gauge.hidden = place === null;
            if (place !== null) {
                Object.assign(gauge, place);
            }
        });
        this.relight();
        if (resized) {
            this.resize(this.scale);
        } else {
            this.place();
        }
    }

    // Panel pixels of a point of the canvas given in CSS pixels from its corner.
    panelPoint(cssX, cssY) {
        return {x: this.area.x + cssX / this.scale, y: this.area.y + cssY / this.scale};
    }

    // Draws every gauge that changed or still moves, and lights gauges anew
    // in turn for up to relightBudget (at least one a frame); returns whether
    // any was drawn.
    draw(now) {
        if (this.layout === null) {
            return false;
        }
        const started = performance.now();
        const due = this.gauges.filter(
            (gauge) => gauge.shown && (gauge.dirty || gauge.drawnAt < gauge.movingUntil));
        for (const gauge of due) {
            this.drawArea(gauge, now);
        }
        let relit = 0;
        while (this.relighting.length > 0 &&
               (relit === 0 || performance.now() - started < relightBudget)) {
            const gauge = this.relighting.shift();
            gauge.light = gauge.wanted.light;
            gauge.textLight = gauge.wanted.textLight;
            forgetSettled(gauge);
            if (gauge.shown) {
                this.drawArea(gauge, now);
            }
            relit += 1;
        }
        if (relit > 0) {
            this.forgetUnused();
        }
        if (due.length === 0 && relit === 0) {
            return false;
        }
        this.frames += 1;
        if (this.onFrame !== null) {
            this.onFrame(now);
        }
        return true;
    }

    // Draws the gauge's pixels of the canvas: the paint, then every gauge that
    // shares them, in layout order.
    drawArea(gauge, now) {
        const context = this.context;
        const area = gauge.device;
        context.save();
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.beginPath();
        context.rect(area.x, area.y, area.width, area.height);
        context.clip();
        context.fillStyle = this.paint;
        context.fillRect(area.x, area.y, area.width, area.height);
        for (const other of gauge.sharing) {
            this.drawGauge(other, now);
        }
        context.restore();
        gauge.dirty = false;
        gauge.drawnAt = now;
    }

    drawGauge(gauge, now) {
        const context = this.context;
        context.save();
        context.setTransform(
            (this.pixelsX * gauge.width) / gauge.native.width,
            0,
            0,
            (this.pixelsY * gauge.height) / gauge.native.height,
            (gauge.x - this.area.x) * this.pixelsX,
            (gauge.y - this.area.y) * this.pixelsY,
        );
        context.beginPath();
        context.rect(0, 0, gauge.native.width, gauge.native.height);
        context.clip();
        // What moves is drawn every frame, bilinearly (the browser's
        // cheapest filter, as the renderer samples a turned picture) from a
        // level halved to no less than half its drawn size; what holds still
        // is drawn once through the browser's best filter (drawSettled).
        context.imageSmoothingEnabled = true;
        context.imageSmoothingQuality = 'low';
        gauge.elements.forEach((element, index) => {
            const state = gauge.states[index];
            if (!state.hidden) {
                this.drawElement(context, gauge, element, index, state, now);
            }
        });
        context.restore();
    }

    drawElement(context, gauge, element, index, state, now) {
        const pictures = this.pictures;
        const shown = state.at(now);
        // Each picture in its gauge's light, as the picture takes it.
        const lightOf = (id) => gauge.light?.as(gauge.responses[id]) ?? null;
        const keyed = (id) => pictures.keyed(id, gauge.face, lightOf(id));
        const [x, y] = element.position;
        switch (element.kind) {
        case 'static': {
            const picture = element.opaque ? pictures.opaque(element.bitmaps[0], gauge.face,
                                                             lightOf(element.bitmaps[0]))
                                           : keyed(element.bitmaps[0]);
            this.drawSettled(
                context,
                gauge,
                index,
                '',
                boundsOf(element, [picture.width, picture.height]),
                (settled) => drawPicture(settled, picture, x, y),
            );
            break;
        }
        case 'needle': {
            // Pixel centres: the pivot pixel of the bitmap covers the pivot
            // pixel of the background.
            context.save();
            context.translate(x + 0.5, y + 0.5);
            context.rotate(radians(shown.angle % 360));
            drawPicture(
                context,
                keyed(element.bitmaps[0]),
                -(element.pivot_in_bitmap[0] + 0.5),
                -(element.pivot_in_bitmap[1] + 0.5),
            );
            context.restore();
            break;
        }
        case 'slider':
            drawPicture(context, keyed(element.bitmaps[0]), x + shown.x, y + shown.y);
            break;
        case 'icon': {
            const picture = keyed(element.bitmaps[0] + state.image);
            this.drawSettled(
                context,
                gauge,
                index,
                state.image,
                boundsOf(element, [picture.width, picture.height]),
                (settled) => drawPicture(settled, picture, x, y),
            );
            break;
        }
        case 'moving': {
            const picture = keyed(element.bitmaps[0]);
            const window = pictures.windowShape(element.bitmaps[1], gauge.face);
            const left = x + (window.width - picture.width) * shown.x;
            const top = y + (window.height - picture.height) * shown.y;
            this.drawThroughWindow(context, window, element,
                                   () => drawPicture(context, picture, left, top));
            break;
        }
        case 'sprite': {
            const picture = keyed(element.bitmaps[0]);
            const window = pictures.windowShape(element.bitmaps[1], gauge.face);
            const [scaleX, scaleY] = element.texture_scale;
            this.drawThroughWindow(context, window, element, () => {
                context.translate(element.turning_point[0] + 0.5, element.turning_point[1] + 0.5);
                context.rotate(-radians(shown.a % 360));
                context.translate(shown.x, shown.y);
                context.scale(scaleX, scaleY);
                drawPicture(context, picture, -picture.width / 2, -picture.height / 2);
            });
            break;
        }
        case 'string':
            this.drawSettled(
                context,
                gauge,
                index,
                state.text,
                boundsOf(element, element.box),
                (settled) => drawString(settled, element, state.text, gauge.textLight),
            );
            break;
        default:
            break;
        }
    }

    // Draws what `paint` draws of an element that does not move (a static
    // picture, an icon's image, a text) within `bounds` (gauge pixels), from a
    // copy made at the screen's own pixels the first time: the same pixels,
    // laid over the panel without filtering the bitmap again on every frame.
    // An element keeps copies of its last few looks.
    drawSettled(context, gauge, index, look, bounds, paint) {
        const m = context.getTransform();
        const area = gauge.device;
        // A filtered edge reaches a pixel past the bounds.
        const left = Math.max(Math.floor(m.a * bounds.x + m.e) - 2, area.x);
        const top = Math.max(Math.floor(m.d * bounds.y + m.f) - 2, area.y);
        const right =
            Math.min(Math.ceil(m.a * (bounds.x + bounds.width) + m.e) + 2, area.x + area.width);
        const bottom =
            Math.min(Math.ceil(m.d * (bounds.y + bounds.height) + m.f) + 2, area.y + area.height);
        if (right <= left || bottom <= top) {
            return;
        }
        const copies = (gauge.settled[index] ??= new Map());
        let copy = copies.get(look);
        if (copy === undefined) {
            const canvas = new OffscreenCanvas(right - left, bottom - top);
            const settled = canvas.getContext('2d');
            settled.setTransform(m.a, m.b, m.c, m.d, m.e - left, m.f - top);
            settled.beginPath();
            settled.rect(0, 0, gauge.native.width, gauge.native.height);
            settled.clip();
            settled.imageSmoothingEnabled = true;
            settled.imageSmoothingQuality = 'high';
            paint(settled);
            copy = canvas.transferToImageBitmap();
            if (copies.size >= keptLooks) {
                const [oldest, bitmap] = copies.entries().next().value;
                bitmap.close();
                copies.delete(oldest);
            }
            copies.set(look, copy);
        }
        context.save();
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.drawImage(copy, left, top);
        context.restore();
    }

    // Draws what `paint` draws only where the window (top-left at the
    // element's position) is not pure black.
    drawThroughWindow(context, window, element, paint) {
        const [x, y] = element.position;
        context.save();
        context.translate(x, y);
        context.clip(window.path);
        context.translate(-x, -y);
        paint(context);
        context.restore();
    }

    // What lies under a panel point: the gauge drawn topmost there (the last
    // in the layout), the point in its background pixels, the child rectangle
    // a press acts on (the first in its list holding the point, with its place
    // in the list) and the tooltip (the child's, else the last parent's
    // holding the point).
    hitTest(point) {
        if (this.layout === null) {
            return null;
        }
        // As the host finds it (bench/host/panel_layout.cpp, gauge_at): the
        // panel pixel under the point, then that pixel's centre mapped through
        // its gauge's scale, whatever part of the pixel the point is in.
        const pixel = {x: Math.floor(point.x), y: Math.floor(point.y)};
        for (let entry = this.gauges.length - 1; entry >= 0; entry -= 1) {
            const gauge = this.gauges[entry];
            if (gauge.hidden || pixel.x < gauge.x || pixel.y < gauge.y ||
                pixel.x >= gauge.x + gauge.width || pixel.y >= gauge.y + gauge.height) {
                continue;
            }
            const inside = {
                x: Math.trunc(((pixel.x - gauge.x + 0.5) * gauge.native.width) / gauge.width),
                y: Math.trunc(((pixel.y - gauge.y + 0.5) * gauge.native.height) / gauge.height),
            };
            const hit = {
                entry,
                gauge,
                point: inside,
                child: null,
                rect: -1,
                tooltip: undefined,
                cursor: 'none',
            };
            const holds = ([x, y, width, height]) =>
                inside.x >= x && inside.x < x + width && inside.y >= y && inside.y < y + height;
            for (const rect of gauge.mouse) {
                if (rect.entry === 'parent' &&
                    ((rect.box[2] === 0 && rect.box[3] === 0) || holds(rect.box))) {
                    hit.tooltip = rect.tooltip;
                } else if (rect.entry === 'child' && holds(rect.box)) {
                    hit.child = rect;
                    hit.rect = rect.index;
                    hit.cursor = rect.cursor;
                    if (rect.tooltip !== undefined) {
                        hit.tooltip = rect.tooltip;
                    }
                    break;
                }
            }
            return hit;
        }
        return null;
    }
}

function litAsWanted(gauge) {
    return gauge.light === gauge.wanted.light && gauge.textLight === gauge.wanted.textLight;
}

// Forgets the copies of how a gauge's elements looked.
function forgetSettled(gauge) {
    for (const copies of gauge.settled) {
        for (const bitmap of copies?.values() ?? []) {
            bitmap.close();
        }
    }
    gauge.settled = [];
}

function overlaps(a, b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}
