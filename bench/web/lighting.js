// The panel at night, lit as kavbench's renderer lights it, with the
// constants of its model that the server sends in the layout: each colour, in
// channels of 0 to 1, shows as
//     colour x (ambient + level x lamp x marking(colour))
// where `lamp` is the lamps' colour and marking(colour) rises smoothly from 0
// to 1 as the colour's brightest channel goes from marking_from to
// marking_to. Pictures that are not markings take the light otherwise, as
// the server names them for each gauge (bench/render/lighting.h): a source
// (a lamp or a screen) as colour x (ambient + (1 - ambient) x
// marking(colour)), lit by itself; a surface (painted sky and ground) as
// colour x (ambient + level x lamp x (surface_share + (1 - surface_share) x
// white(colour))), white(colour) the same rise over the faintest channel.
// Pure black stays pure black and no other colour becomes it, so that what
// is transparent stays so. The sums are the renderer's, in the same order,
// so that every colour comes out the same.

function smoothstep(from, to, value) {
    const t = Math.min(Math.max((value - from) / (to - from), 0), 1);
    return t * t * (3 - 2 * t);
}

// One light at night: the lamps at `level` (0 off to 1 full), on pictures
// that take it as `response` does ('marked', 'source' or 'surface').
export class NightLight {
    constructor(model, level, response = 'marked') {
        this.model = model;
        this.level = level;
        this.response = response;
        this.key = `night ${level} ${response}`;
        this.others = new Map(); // response -> NightLight of the same lamps
        // Every channel's value shown, by channel, measured channel (the
        // brightest, or for a surface the faintest) and value.
        this.byFaintest = response === 'surface';
        this.table = new Uint8Array(3 * 256 * 256);
        for (let channel = 0; channel < 3; channel += 1) {
            for (let measured = 0; measured < 256; measured += 1) {
                const marking = smoothstep(model.marking_from, model.marking_to, measured / 255);
                const lamps = level * model.lamp[channel];
                let factor = model.ambient + lamps * marking;
                if (response === 'source') {
                    factor = model.ambient + (1 - model.ambient) * marking;
                } else if (response === 'surface') {
                    factor = model.ambient +
                             lamps * (model.surface_share + (1 - model.surface_share) * marking);
                }
                const row = (channel * 256 + measured) * 256;
                for (let value = 0; value < 256; value += 1) {
                    this.table[row + value] = Math.min(255, Math.round(value * factor));
                }
            }
        }
    }

    // The same lamps on pictures that take the light as `response` does
    // (none: as this one's).
    as(response) {
        if (response === undefined || response === this.response) {
            return this;
        }
        let light = this.others.get(response);
        if (light === undefined) {
            light = new NightLight(this.model, this.level, response);
            this.others.set(response, light);
        }
        return light;
    }

    // The keys of this light and of those of the same lamps made from it.
    keys() { return [this.key, ...[...this.others.values()].map((light) => light.key)]; }

    // Red, green and blue (0 to 255) as this light shows them.
    shown(red, green, blue) {
        const pixel = new Uint8ClampedArray([red, green, blue, 255]);
        this.light(pixel);
        return [pixel[0], pixel[1], pixel[2]];
    }

    // The pixels of an ImageData's bytes (red, green, blue, alpha), in place.
    // Written for speed: a dimmer's step lights every picture it lights anew.
    light(bytes) {
        const table = this.table;
        for (let at = 0; at < bytes.length; at += 4) {
            const red = bytes[at];
            const green = bytes[at + 1];
            const blue = bytes[at + 2];
            if ((red | green | blue) === 0) {
                continue;
            }
            const row = (this.byFaintest ? Math.min(red, green, blue)
                         : red > green   ? (red > blue ? red : blue)
                         : green > blue  ? green
                                         : blue)
                        << 8;
            const litRed = table[row + red];
            const litGreen = table[65536 + row + green];
            const litBlue = table[131072 + row + blue];
            const black = (litRed | litGreen | litBlue) === 0;
            bytes[at] = black ? 1 : litRed;
            bytes[at + 1] = black ? 1 : litGreen;
            bytes[at + 2] = black ? 1 : litBlue;
        }
    }

    // A CSS colour "#RRGGBB" as this light shows it.
    css(colour) {
        const value = parseInt(colour.slice(1), 16);
        const shown = this.shown(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
        return `#${shown.map((channel) => channel.toString(16).padStart(2, '0')).join('')}`;
    }
}

// The lights of a panel by their levels, each made once while it is in use.
export class Lights {
    constructor(model) {
        this.model = model;
        this.made = new Map(); // level -> NightLight
    }

    // The light at night of lamps at `level`.
    at(level) {
        let light = this.made.get(level);
        if (light === undefined) {
            light = new NightLight(this.model, level);
            this.made.set(level, light);
        }
        return light;
    }

    // Forgets every light but those of `levels`.
    keepOnly(levels) {
        for (const level of this.made.keys()) {
            if (!levels.has(level)) {
                this.made.delete(level);
            }
        }
    }
}
