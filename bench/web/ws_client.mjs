// A WebSocket client small enough for the benchmark: the handshake, masked
// frames out, unmasked frames in (binary and text), nothing else.
import net from 'node:net';
import crypto from 'node:crypto';

export function connect(url, path) {
  const { hostname, port, host } = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), hostname);
    socket.setNoDelay(true);
    const key = crypto.randomBytes(16).toString('base64');
    let buffer = Buffer.alloc(0);
    let open = false;
    const client = { socket, onBinary: () => {}, onText: () => {}, bytesIn: 0,
      send(bytes) {
        const payload = Buffer.from(bytes);
        const mask = crypto.randomBytes(4);
        const head = Buffer.from([0x82, 0x80 | payload.length]);
        for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i & 3];
        socket.write(Buffer.concat([head, mask, payload]));
      },
      close() { socket.destroy(); } };
    socket.on('connect', () => {
      socket.write(`GET ${path} HTTP/1.1\r\nHost: ${host}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
                   `Sec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\nOrigin: http://${host}\r\n\r\n`);
    });
    socket.on('error', reject);
    socket.on('data', (data) => {
      buffer = Buffer.concat([buffer, data]);
      if (!open) {
        const end = buffer.indexOf('\r\n\r\n');
        if (end < 0) return;
        if (!buffer.subarray(0, 12).toString().includes('101')) return reject(new Error(buffer.toString()));
        buffer = buffer.subarray(end + 4);
        open = true;
        resolve(client);
      }
      for (;;) {
        if (buffer.length < 2) return;
        const opcode = buffer[0] & 0x0f;
        let length = buffer[1] & 0x7f, at = 2;
        if (length === 126) { if (buffer.length < 4) return; length = buffer.readUInt16BE(2); at = 4; }
        else if (length === 127) { if (buffer.length < 10) return; length = Number(buffer.readBigUInt64BE(2)); at = 10; }
        if (buffer.length < at + length) return;
        const payload = buffer.subarray(at, at + length);
        buffer = buffer.subarray(at + length);
        client.bytesIn += at + length;
        if (opcode === 2) client.onBinary(payload);
        else if (opcode === 1) client.onText(payload.toString());
        else if (opcode === 9) {  // ping: answer with a pong
          const mask = crypto.randomBytes(4);
          const body = Buffer.from(payload);
          for (let i = 0; i < body.length; i++) body[i] ^= mask[i & 3];
          socket.write(Buffer.concat([Buffer.from([0x8a, 0x80 | body.length]), mask, body]));
        }
      }
    });
  });
}
