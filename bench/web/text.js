// Gauge texts as kavbench's renderer lays them out (bench/host/string_layout.h,
// whose constants the server sends in the layout): each string's size fixed
// by its box (its digits fill digit_height_in_box of the box's height, or
// less when the declared count of cells would not fit text_width_in_box of
// its width), the cells centred across the box, a text that fits them
// centred in them and a longer one laid from the first cell, down by the
// digits' ink, on one line, clipped to the box; a black box is transparent.
// At night the colours are lit as the gauge's text is (a NightLight), or glow
// as drawn by day (none).

let rule = null; // the layout's "text" constants
const measureSize = 100;

const metricsByFont = new Map();
const measuring = new OffscreenCanvas(1, 1).getContext('2d');

function fontList(element) { return element.fonts.map((family) => `"${family}"`).join(', '); }

// A string's colour as a CSS colour: the module writes 0x00BBGGRR.
function cssColour(text) {
    const value = Number.parseInt(text, 16);
    const channel = (shift) => ((value >> shift) & 0xFF).toString(16).padStart(2, '0');
    return `#${channel(0)}${channel(8)}${channel(16)}`.toUpperCase();
}

// The digit 8's ink above and below the baseline and its advance, per pixel
// of font size.
function faceMetrics(fonts, weight) {
    const key = `${weight} ${fonts}`;
    let metrics = metricsByFont.get(key);
    if (metrics === undefined) {
        measuring.font = `${weight} ${measureSize}px ${fonts}`;
        const digit = measuring.measureText('8');
        metrics = {
            ascent: digit.actualBoundingBoxAscent / measureSize,
            descent: digit.actualBoundingBoxDescent / measureSize,
            cell: digit.width / measureSize,
        };
        metricsByFont.set(key, metrics);
    }
    return metrics;
}

// Lays texts out by the server's constants, `layout.text`.
export function useTextLayout(constants) { rule = constants; }

// Where a text `advance` wide starts across a box: as text_left of
// bench/host/string_layout.h.
function textLeft(x, width, cellsWidth, advance) {
    return advance > cellsWidth * 1.001 ? x + (width - cellsWidth) / 2 : x + (width - advance) / 2;
}

// Forgets the measures, once the fonts have loaded.
export function forgetMetrics() { metricsByFont.clear(); }

export function drawString(context, element, text, light = null) {
    const lit = (colour) => light === null ? cssColour(colour) : light.css(cssColour(colour));
    const [x, y] = element.position;
    const [width, height] = element.box;
    if (!(width > 0) || !(height > 0)) {
        return;
    }
    context.save();
    context.beginPath();
    context.rect(x, y, width, height);
    context.clip();
    if (Number.parseInt(element.background, 16) !== 0) {
        context.fillStyle = lit(element.background);
        context.fillRect(x, y, width, height);
    }
    if (text !== '') {
        const fonts = fontList(element);
        const weight = Math.min(Math.max(element.weight, 100), 1000);
        const metrics = faceMetrics(fonts, weight);
        const cells = Math.max(element.characters, 1);
        const size = Math.min(
            (rule.digit_height_in_box * height) / (metrics.ascent + metrics.descent),
            (rule.text_width_in_box * width) / (cells * metrics.cell),
        );
        // On a segment display, the shapes that show what the display shows
        // (a blank digit as wide as a lit one, the deviation scale's marks).
        const shown =
            element.segments
                ? [...text].map((character) => rule.segment_shapes[character] ?? character).join('')
                : text;
        context.font = `${weight} ${size}px ${fonts}`;
        context.textBaseline = 'alphabetic';
        context.textAlign = 'left';
        context.fillStyle = lit(element.foreground);
        const advance = context.measureText(shown).width;
        const baseline = y + height / 2 + (size * (metrics.ascent - metrics.descent)) / 2;
        context.fillText(shown, textLeft(x, width, cells * metrics.cell * size, advance), baseline);
    }
    context.restore();
}
