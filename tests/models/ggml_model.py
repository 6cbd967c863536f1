"""Pieces of the ggml whisper model format that both test-model writers share."""
import math
import struct


def mel_filters(sr=16000, n_fft=400, n_mels=80):
    """Slaney-style mel filterbank (same as librosa.filters.mel(htk=False, norm='slaney'))."""
    n_bins = 1 + n_fft // 2
    fftfreqs = [i * sr / n_fft for i in range(n_bins)]

    f_sp = 200.0 / 3
    min_log_hz = 1000.0
    min_log_mel = min_log_hz / f_sp
    logstep = math.log(6.4) / 27.0

    def hz_to_mel(f):
        return f / f_sp if f < min_log_hz else min_log_mel + math.log(f / min_log_hz) / logstep

    def mel_to_hz(m):
        return f_sp * m if m < min_log_mel else min_log_hz * math.exp(logstep * (m - min_log_mel))

    mmin, mmax = hz_to_mel(0.0), hz_to_mel(sr / 2.0)
    mel_f = [mel_to_hz(mmin + (mmax - mmin) * i / (n_mels + 1)) for i in range(n_mels + 2)]
    out = []
    for m in range(n_mels):
        lo, ce, hi = mel_f[m], mel_f[m + 1], mel_f[m + 2]
        enorm = 2.0 / (hi - lo)
        for f in fftfreqs:
            w = max(0.0, min((f - lo) / (ce - lo), (hi - f) / (hi - ce)))
            out.append(w * enorm)
    return n_mels, n_bins, out


def sinusoids(length, channels, max_timescale=10000):
    half = channels // 2
    inc = math.log(max_timescale) / (half - 1)
    inv = [math.exp(-inc * i) for i in range(half)]
    out = []
    for t in range(length):
        out.extend(math.sin(t * v) for v in inv)
        out.extend(math.cos(t * v) for v in inv)
    return out



def tensor_header(f, name, ne, ttype):
    """One tensor record's header: dimensions, name length, type, the dimensions and the name."""
    nb = name.encode()
    f.write(struct.pack("<iii", len(ne), len(nb), ttype))
    f.write(struct.pack("<%di" % len(ne), *ne))
    f.write(nb)
