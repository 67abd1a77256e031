"""The samples of the WAV files that the tests write and compare."""
import struct


def read(path, channels=2):
    """Samples of a 16-bit PCM or 32-bit float WAV file with this many channels,
    interleaved, as floats in full scale."""
    data = open(path, "rb").read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", path + " is not a WAV file"
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        elif kind == b"data":
            body = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    tag, count, bits = fmt[0], fmt[1], fmt[5]
    assert count == channels, "%s has %d channels, not %d" % (path, count, channels)
    if tag == 1 and bits == 16:
        return [s / 32768.0 for s in struct.unpack("<%dh" % (len(body) // 2), body)]
    if (tag == 3 or tag == 0xFFFE) and bits == 32:
        return list(struct.unpack("<%df" % (len(body) // 4), body))
    raise SystemExit("unexpected WAV format in " + path)
