// The panel's bitmaps as the page draws them, made once from the PNG files
// the server sends: the gauge's background opaque, every later image with
// pure black transparent, and windows as shapes that let a picture show only
// where they are not pure black (the conventions of kavbench's renderer).
// Each is made from the bitmap as the module carries it, or from its face
// painted afresh at the size the screen shows it, and at night from its
// pixels as a light shows them.

const deepestLevel = 6;
const edgeMargin = 2; // pixels: the reach of the browser's widest filter

// One bitmap in one use, with copies halved once per level for drawing much
// smaller than its size, each made (and made drawable) when first needed.
class Picture {
    // `data`: its pixels, the bitmap's `width` x `height` or a face painted
    // larger. `margin`: transparent pixels around each level. The browser
    // carries a picture's edge pixels on past its edge when it filters; the
    // renderer filters an image over the background with nothing beyond its
    // edge, so its edge fades, and the margin gives the browser that nothing.
    // The background has none: the renderer carries its edge on too.
    constructor(data, margin, width, height) {
        this.width = width; // in the gauge's pixels
        this.height = height;
        this.ratioX = data.width / width; // pixels of the data per gauge pixel
        this.ratioY = data.height / height;
        this.margin = margin;
        this.data = [data];
        this.levels = [];
    }

    // The level to filter from when its data is drawn `scale` times its size,
    // and its factor: the smallest level still drawn no smaller than half its
    // size, so that the filter never enlarges and never shrinks by more than
    // half, as the renderer picks it.
    level(scale) {
        let level = 0;
        let factor = 1;
        while ((scale / factor) * 2 <= 1 && level < deepestLevel) {
            level += 1;
            factor /= 2;
        }
        while (this.data.length <= level) {
            this.data.push(halved(this.data[this.data.length - 1]));
        }
        this.levels[level] ??= canvasOf(this.data[level], this.margin);
        return {canvas: this.levels[level], factor};
    }

    close() {
        for (const level of this.levels) {
            level?.close();
        }
    }
}

// The pixels as an image bitmap, which the browser draws fastest.
function canvasOf(data, margin) {
    const canvas = new OffscreenCanvas(data.width + 2 * margin, data.height + 2 * margin);
    canvas.getContext('2d').putImageData(data, margin, margin);
    return canvas.transferToImageBitmap();
}

// `source` at half its size, rounded up: each pixel the mean of the two by
// two it covers, weighted by their opacity, the last column and row of an
// odd size standing in for the ones beyond the edge (as the renderer halves
// a picture, with a box filter over a padded edge).
function halved(source) {
    const width = Math.max(1, Math.ceil(source.width / 2));
    const height = Math.max(1, Math.ceil(source.height / 2));
    const result = new ImageData(width, height);
    const from = source.data;
    const to = result.data;
    const lastX = source.width - 1;
    const lastY = source.height - 1;
    for (let y = 0; y < height; y += 1) {
        const upper = Math.min(2 * y, lastY) * source.width;
        const lower = Math.min(2 * y + 1, lastY) * source.width;
        for (let x = 0; x < width; x += 1) {
            const left = Math.min(2 * x, lastX);
            const right = Math.min(2 * x + 1, lastX);
            const a = (upper + left) * 4;
            const b = (upper + right) * 4;
            const c = (lower + left) * 4;
            const d = (lower + right) * 4;
            const wa = from[a + 3];
            const wb = from[b + 3];
            const wc = from[c + 3];
            const wd = from[d + 3];
            const alpha = wa + wb + wc + wd;
            const at = (y * width + x) * 4;
            if (alpha > 0) {
                for (let k = 0; k < 3; k += 1) {
                    to[at + k] = Math.round((from[a + k] * wa + from[b + k] * wb +
                                             from[c + k] * wc + from[d + k] * wd) /
                                            alpha);
                }
            }
            to[at + 3] = Math.round(alpha / 4);
        }
    }
    return result;
}

// How many device pixels one unit of the context's space covers.
export function deviceScale(context) {
    const m = context.getTransform();
    return Math.sqrt(Math.abs(m.a * m.d - m.b * m.c));
}

// Draws `picture` with its top-left at x, y in the context's space, filtered
// from the level that suits the context's scale.
export function drawPicture(context, picture, x, y) {
    const scale = deviceScale(context);
    const {canvas, factor} = picture.level(scale / Math.sqrt(picture.ratioX * picture.ratioY));
    // Gauge pixels per pixel of the level.
    const unitX = 1 / (factor * picture.ratioX);
    const unitY = 1 / (factor * picture.ratioY);
    context.drawImage(canvas, x - picture.margin * unitX, y - picture.margin * unitY,
                      canvas.width * unitX, canvas.height * unitY);
}

// The pixels of a PNG file as sent.
async function pixelsOf(response) {
    const image = await createImageBitmap(await response.blob(), {
        premultiplyAlpha: 'none',
        colorSpaceConversion: 'none',
    });
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height);
    image.close();
    return pixels;
}

// The query that asks the server for a face painted at a scale ("2,2": across
// and down), or '' for the bitmap as carried.
export function faceQuery(face) { return face === '' ? '' : `?scale=${face}`; }

export class PictureSet {
    // `digest` names the set of bitmaps on the server.
    constructor(digest) {
        this.digest = digest;
        this.pixels = new Map();   // "face|id" -> ImageData as sent; face '' as carried
        this.pictures = new Map(); // "face|use:id|light" -> Picture
        this.unlit = new Map();    // "face|use:id" -> its pixels by day, with their opacity
        this.shapes = new Map();   // "face|id" -> a window's shape
    }

    // Fetches the bitmaps `ids` as carried (face '') or painted at a scale
    // (the face's name, faceQuery); rejects unless every one came.
    async load(ids, face = '') {
        this.keep(face, await Promise.all([...ids].map((id) => this.fetch(id, face))));
    }

    // Fetches one bitmap of `face`, to keep: resolves to [id, pixels].
    async fetch(id, face) {
        const response = await fetch(`/bitmaps/${this.digest}/${id}.png${faceQuery(face)}`);
        if (!response.ok) {
            throw new Error(`bitmap ${id}: ${response.status} ${await response.text()}`);
        }
        return [id, await pixelsOf(response)];
    }

    // Keeps bitmaps fetched, [id, pixels] each, as those of `face`.
    keep(face, fetched) {
        for (const [id, pixels] of fetched) {
            this.pixels.set(`${face}|${id}`, pixels);
        }
    }

    // Whether the bitmaps `ids` of `face` are here.
    has(ids, face) { return [...ids].every((id) => this.pixels.has(`${face}|${id}`)); }

    // The bitmap as carried, which gives its size in the gauge's pixels.
    carried(id) {
        const source = this.pixels.get(`|${id}`);
        if (source === undefined) {
            throw new Error(`no bitmap ${id}`);
        }
        return source;
    }

    // The pixels to make `id`'s pictures of: the face's where it has them.
    source(id, face) { return this.pixels.get(`${face}|${id}`) ?? this.carried(id); }

    // The background, drawn opaque, of `face` (a scale's, or '' as carried)
    // in `light` (a NightLight, or null by day).
    opaque(id, face = '', light = null) { return this.picture(id, 'opaque', face, light); }

    // Any later image: pure black transparent, every other pixel opaque.
    keyed(id, face = '', light = null) { return this.picture(id, 'keyed', face, light); }

    // Forgets the pictures and pixels of faces other than `faces` (the
    // carried bitmaps are always kept) and the pictures lit by lights other
    // than those of `lights` (their keys).
    keepOnly(faces, lights) {
        for (const [key, picture] of this.pictures) {
            const [face, , light] = key.split('|');
            if (!faces.has(face) || (light !== '' && !lights.has(light))) {
                picture.close();
                this.pictures.delete(key);
            }
        }
        for (const map of [this.pixels, this.unlit, this.shapes]) {
            for (const key of map.keys()) {
                const face = key.split('|')[0];
                if (face !== '' && !faces.has(face)) {
                    map.delete(key);
                }
            }
        }
    }

    // A window as a shape: the pixels where the bitmap is not pure black, as
    // rectangles in the gauge's pixels (rows that hold the same runs share
    // one). Clipping to it shows a picture only there, as the renderer's mask
    // does, edges filtered alike when scaled.
    windowShape(id, face = '') {
        const key = `${face}|${id}`;
        let shape = this.shapes.get(key);
        if (shape === undefined) {
            const carried = this.carried(id);
            const source = this.source(id, face);
            const ratioX = source.width / carried.width;
            const ratioY = source.height / carried.height;
            shape = {width: carried.width, height: carried.height, path: new Path2D()};
            const runsOf = (y) => {
                const runs = [];
                let start = -1;
                for (let x = 0; x <= source.width; x += 1) {
                    const at = (y * source.width + x) * 4;
                    const shows =
                        x < source.width && (source.data[at] !== 0 || source.data[at + 1] !== 0 ||
                                             source.data[at + 2] !== 0);
                    if (shows && start < 0) {
                        start = x;
                    } else if (!shows && start >= 0) {
                        runs.push([start, x]);
                        start = -1;
                    }
                }
                return runs;
            };
            let top = 0;
            let runs = source.height > 0 ? runsOf(0) : [];
            for (let y = 1; y <= source.height; y += 1) {
                const next = y < source.height ? runsOf(y) : [];
                if (next.length === runs.length &&
                    next.every((run, index) =>
                                   run[0] === runs[index][0] && run[1] === runs[index][1])) {
                    continue;
                }
                for (const [left, right] of runs) {
                    shape.path.rect(left / ratioX, top / ratioY, (right - left) / ratioX,
                                    (y - top) / ratioY);
                }
                top = y;
                runs = next;
            }
            this.shapes.set(key, shape);
        }
        return shape;
    }

    picture(id, use, face, light) {
        const key = `${face}|${use}:${id}|${light === null ? '' : light.key}`;
        let picture = this.pictures.get(key);
        if (picture === undefined) {
            const carried = this.carried(id);
            const unlit = this.unlitPixels(id, use, face);
            // Lit, black stays black and no other colour becomes it, so that
            // what is transparent stays so.
            const data = light === null ? unlit
                                        : new ImageData(new Uint8ClampedArray(unlit.data),
                                                        unlit.width, unlit.height);
            light?.light(data.data);
            picture =
                new Picture(data, use === 'opaque' ? 0 : edgeMargin, carried.width, carried.height);
            this.pictures.set(key, picture);
        }
        return picture;
    }

    // The pixels of `id` in `use` by day: opaque, or pure black transparent.
    unlitPixels(id, use, face) {
        const key = `${face}|${use}:${id}`;
        let unlit = this.unlit.get(key);
        if (unlit === undefined) {
            const source = this.source(id, face);
            unlit = new ImageData(new Uint8ClampedArray(source.data), source.width, source.height);
            const bytes = unlit.data;
            for (let at = 0; at < bytes.length; at += 4) {
                const black = (bytes[at] | bytes[at + 1] | bytes[at + 2]) === 0;
                bytes[at + 3] = use === 'opaque' || !black ? 255 : 0;
            }
            this.unlit.set(key, unlit);
        }
        return unlit;
    }
}
