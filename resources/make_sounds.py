#!/usr/bin/env python3
"""Makes the client's sounds: short tones of our own, written as the files the
game host plays.

    sounds/<id>.mp3   game sounds (qrc:/sounds/<id>.mp3), ids 4000..4005
    sounds/<id>.wav   table sounds (qrc:/tableSounds/<id>.wav), ids 0..9
    sounds/notify.mp3, sounds/echobel2.mp3
                      the private chat's sounds (qrc:/sounds/notify.mp3 for a
                      conference line or broadcast, qrc:/sounds/echobel2.mp3
                      the bell of a new line)
    sounds.qrc        the resource file that lists them

WAV files are written with the standard library. MP3 files are encoded with
the system's LAME library (libmp3lame0, loaded through ctypes); each is a
fraction of a second at a low rate, so the files stay a few hundred bytes.
"""
import ctypes
import ctypes.util
import math
import os
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "sounds")
RATE = 16000
WAV_RATE = 8000
GAME_SOUNDS = range(4000, 4006)
TABLE_SOUNDS = range(0, 10)


def tone(seconds, freqs, volume=0.4, rate=RATE):
    """A short tone, a little chord, faded in and out so it never clicks."""
    n = int(rate * seconds)
    fade = max(1, n // 8)
    samples = []
    for i in range(n):
        t = i / rate
        v = sum(math.sin(2 * math.pi * f * t) for f in freqs) / len(freqs)
        env = min(1.0, i / fade, (n - 1 - i) / fade)
        samples.append(int(32767 * volume * env * v))
    return samples


def game_tone(sound_id):
    k = sound_id - 4000
    return tone(0.18, [440 * 2 ** (k / 6), 660 * 2 ** (k / 6)])


def table_tone(sound_id):
    return tone(0.15, [523.25 * 2 ** (sound_id / 12)], rate=WAV_RATE)


def bell(seconds, freq, rate=RATE):
    """A struck bell: a quick attack, then partials dying away, the higher
    ones sooner."""
    n = int(rate * seconds)
    attack = max(1, rate // 200)
    partials = [(1.0, 1.0, 4.0), (2.76, 0.5, 7.0), (5.4, 0.25, 11.0)]
    samples = []
    for i in range(n):
        t = i / rate
        v = sum(a * math.exp(-d * t) * math.sin(2 * math.pi * freq * r * t) for r, a, d in partials) / 1.75
        env = min(1.0, i / attack, (n - 1 - i) / attack)
        samples.append(int(32767 * 0.45 * env * v))
    return samples


def chime():
    """Two rising notes: something arrived."""
    return tone(0.12, [659.25, 987.77]) + tone(0.16, [880.0, 1318.5])


CHAT_SOUNDS = {"notify": chime, "echobel2": lambda: bell(0.6, 1046.5)}


def write_wav(path, samples):
    # 8-bit unsigned at 8 kHz: a table sound is a short beep.
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(WAV_RATE)
        w.writeframes(bytes((s >> 8) + 128 for s in samples))


def lame():
    name = ctypes.util.find_library("mp3lame") or "libmp3lame.so.0"
    lib = ctypes.CDLL(name)
    lib.lame_init.restype = ctypes.c_void_p
    for fn in ("lame_set_in_samplerate", "lame_set_num_channels", "lame_set_mode", "lame_set_brate",
               "lame_set_bWriteVbrTag", "lame_set_out_samplerate", "lame_init_params", "lame_close"):
        getattr(lib, fn).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if fn not in ("lame_init_params", "lame_close") else [])
    lib.lame_encode_buffer.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.POINTER(ctypes.c_short),
                                       ctypes.c_int, ctypes.POINTER(ctypes.c_ubyte), ctypes.c_int]
    lib.lame_encode_flush.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ubyte), ctypes.c_int]
    return lib


def write_mp3(lib, path, samples):
    gfp = lib.lame_init()
    lib.lame_set_in_samplerate(gfp, RATE)
    lib.lame_set_out_samplerate(gfp, RATE)
    lib.lame_set_num_channels(gfp, 1)
    lib.lame_set_mode(gfp, 3)  # mono
    lib.lame_set_brate(gfp, 16)
    lib.lame_set_bWriteVbrTag(gfp, 0)
    if lib.lame_init_params(gfp) < 0:
        raise RuntimeError("lame_init_params failed")
    pcm = (ctypes.c_short * len(samples))(*samples)
    size = int(1.25 * len(samples)) + 7200
    buf = (ctypes.c_ubyte * size)()
    n = lib.lame_encode_buffer(gfp, pcm, pcm, len(samples), buf, size)
    if n < 0:
        raise RuntimeError("lame_encode_buffer failed: %d" % n)
    data = bytes(buf[:n])
    n = lib.lame_encode_flush(gfp, buf, size)
    data += bytes(buf[:max(0, n)])
    lib.lame_close(gfp)
    with open(path, "wb") as f:
        f.write(data)


def write_qrc():
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '    <!-- written by make_sounds.py -->',
             '    <qresource prefix="/sounds">']
    lines += ['        <file alias="%d.mp3">sounds/%d.mp3</file>' % (i, i) for i in GAME_SOUNDS]
    lines += ['        <file alias="%s.mp3">sounds/%s.mp3</file>' % (name, name) for name in CHAT_SOUNDS]
    lines += ['    </qresource>', '    <qresource prefix="/tableSounds">']
    lines += ['        <file alias="%d.wav">sounds/%d.wav</file>' % (i, i) for i in TABLE_SOUNDS]
    lines += ['    </qresource>', '</RCC>', '']
    with open(os.path.join(HERE, "sounds.qrc"), "w") as f:
        f.write("\n".join(lines))


def main():
    os.makedirs(OUT, exist_ok=True)
    lib = lame()
    for i in GAME_SOUNDS:
        write_mp3(lib, os.path.join(OUT, "%d.mp3" % i), game_tone(i))
    for name, make in CHAT_SOUNDS.items():
        write_mp3(lib, os.path.join(OUT, "%s.mp3" % name), make())
    for i in TABLE_SOUNDS:
        write_wav(os.path.join(OUT, "%d.wav" % i), table_tone(i))
    write_qrc()


if __name__ == "__main__":
    main()
