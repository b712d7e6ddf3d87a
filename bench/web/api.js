// Commands to the server: JSON posted to its own address.

// Posts `body` to `path`; resolves to the reply's JSON, or rejects with the
// server's message.
export async function postJson(path, body) {
    const response = await fetch(path, {
        method: 'POST',
        headers: {'Content-Type': 'application/json'},
        body: JSON.stringify(body),
    });
    const text = await response.text();
    if (!response.ok) {
        throw new Error(text.trim() || `${response.status} ${response.statusText}`);
    }
    return text === '' ? {} : JSON.parse(text);
}

export async function getJson(path) {
    const response = await fetch(path);
    if (!response.ok) {
        throw new Error(`${path}: ${response.status} ${(await response.text()).trim()}`);
    }
    return response.json();
}
