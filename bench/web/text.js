// Gauge texts as kavbench's renderer lays them out: each string's size fixed
// by its box (its digits fill 70 % of the box's height, or less when the
// declared count of digits would not fit 90 % of its width), centred across
// by the line's advance and down by the digits' ink, on one line, clipped to
// the box; a black box is transparent. At night the colours are lit as the
// gauge's text is (a NightLight), or glow as drawn by day (none).

const digitHeightInBox = 0.7;
const textWidthInBox = 0.9;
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
            (digitHeightInBox * height) / (metrics.ascent + metrics.descent),
            (textWidthInBox * width) / (cells * metrics.cell),
        );
        // A blank digit on a segment display is as wide as a lit one: the
        // seven-segment face's "!" is that blank; its space is narrower.
        const shown = element.segments ? text.replaceAll(' ', '!') : text;
        context.font = `${weight} ${size}px ${fonts}`;
        context.textBaseline = 'alphabetic';
        context.textAlign = 'left';
        context.fillStyle = lit(element.foreground);
        const advance = context.measureText(shown).width;
        const baseline = y + height / 2 + (size * (metrics.ascent - metrics.descent)) / 2;
        context.fillText(shown, x + width / 2 - advance / 2, baseline);
    }
    context.restore();
}
