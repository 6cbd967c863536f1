#!/usr/bin/env python3
"""Write a synthetic (random-weight) whisper.cpp ggml model file.

Standard library only (struct, random, math, array).  Layout follows
whisper.cpp src/whisper.cpp whisper_model_load():

  u32 magic 0x67676d6c ("ggml")
  i32 hparams: n_vocab, n_audio_ctx, n_audio_state, n_audio_head, n_audio_layer,
               n_text_ctx, n_text_state, n_text_head, n_text_layer, n_mels, ftype
               (ftype 0 = all f32, 1 = f16 for >=2-D weights)
  i32 filters.n_mel, i32 filters.n_fft (=201), f32[n_mel*n_fft] mel filterbank
  i32 n_tokens, then per token: u32 len, bytes      (loader adds missing specials)
  tensor records until EOF:
      i32 n_dims, i32 name_len, i32 ttype (0 f32, 1 f16),
      i32 ne[n_dims] (ggml order: ne[0] = innermost/contiguous), name bytes, data

Usage examples:
  random-ggml-model.py --preset micro -o micro-en.bin
  random-ggml-model.py --preset tiny --multilingual -o tiny-rand.bin
  random-ggml-model.py --preset base -o base-rand.bin
"""
import argparse
import array
import math
import random
import struct
import sys

from ggml_model import mel_filters, sinusoids, tensor_header

PRESETS = {
    #          state layers heads
    "micro": (64, 1, 2),
    "tiny": (384, 4, 6),
    "base": (512, 6, 8),
    "small": (768, 12, 12),
}


def make_vocab(n_tokens, rng):
    """256 single-byte tokens (so any text tokenizes) + pronounceable pseudo-words."""
    toks = [bytes([b]) for b in range(256)]
    cons = "bcdfghjklmnprstvwz"
    vows = "aeiou"
    seen = set(toks)
    while len(toks) < n_tokens:
        n_syl = rng.randint(1, 3)
        w = "".join(rng.choice(cons) + rng.choice(vows) for _ in range(n_syl))
        if rng.random() < 0.6:
            w = " " + w
        b = w.encode()
        if b in seen:
            b = (w + str(len(toks))).encode()
        seen.add(b)
        toks.append(b)
    return toks[:n_tokens]


class Writer:
    def __init__(self, f, ftype, std, rng):
        self.f = f
        self.ftype = ftype
        self.rng = rng
        # pools of random values, reused cyclically from random offsets (fast for 100M params)
        n = 1 << 20
        vals = [rng.gauss(0.0, std) for _ in range(n)]
        self.pool32 = array.array("f", vals).tobytes()
        self.pool16 = struct.pack("<%de" % n, *vals)
        self.n_tensors = 0
        self.n_params = 0

    def header(self, name, ne, ttype):
        tensor_header(self.f, name, ne, ttype)
        self.n_tensors += 1
        self.n_params += math.prod(ne)

    def random(self, name, ne, f16_ok=True):
        ttype = 1 if (self.ftype == 1 and f16_ok) else 0
        self.header(name, ne, ttype)
        pool = self.pool16 if ttype == 1 else self.pool32
        nbytes = math.prod(ne) * (2 if ttype == 1 else 4)
        esz = 2 if ttype == 1 else 4
        off = self.rng.randrange(0, len(pool) // esz) * esz
        while nbytes > 0:
            chunk = pool[off:off + nbytes]
            self.f.write(chunk)
            nbytes -= len(chunk)
            off = 0

    def const(self, name, ne, value):
        self.header(name, ne, 0)
        self.f.write(array.array("f", [value]).tobytes() * math.prod(ne))

    def f32data(self, name, ne, values):
        self.header(name, ne, 0)
        self.f.write(array.array("f", values).tobytes())


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-o", "--out", required=True)
    ap.add_argument("--preset", choices=sorted(PRESETS), default="micro")
    ap.add_argument("--state", type=int, help="n_audio_state = n_text_state")
    ap.add_argument("--layers", type=int, help="n_audio_layer = n_text_layer")
    ap.add_argument("--heads", type=int, help="n_audio_head = n_text_head")
    ap.add_argument("--multilingual", action="store_true", help="n_vocab 51865 instead of 51864 (English-only)")
    ap.add_argument("--n-vocab", type=int, help="override n_vocab (51864 en, 51865 multi, 51866 large-v3)")
    ap.add_argument("--n-mels", type=int, default=80)
    ap.add_argument("--n-audio-ctx", type=int, default=1500)
    ap.add_argument("--n-text-ctx", type=int, default=448)
    ap.add_argument("--f32", action="store_true", help="ftype 0 (all f32); default is f16 like real models")
    ap.add_argument("--std", type=float, default=0.02, help="stddev of random weights")
    ap.add_argument("--seed", type=int, default=1234)
    a = ap.parse_args()

    state, layers, heads = PRESETS[a.preset]
    state = a.state or state
    layers = a.layers or layers
    heads = a.heads or heads
    n_vocab = a.n_vocab or (51865 if a.multilingual else 51864)
    multilingual = n_vocab >= 51865
    ftype = 0 if a.f32 else 1
    rng = random.Random(a.seed)
    if state % heads:
        sys.exit("state must be divisible by heads")

    n_mel, n_fft, filt = mel_filters(n_mels=a.n_mels)
    # English gpt2 vocab has 50256 base tokens (eot=50256 is added by the loader),
    # the multilingual tiktoken vocab has 50257 (eot=50257)
    n_file_tokens = 50257 if multilingual else 50256

    with open(a.out, "wb") as f:
        f.write(struct.pack("<I", 0x67676D6C))
        f.write(struct.pack("<11i", n_vocab, a.n_audio_ctx, state, heads, layers,
                            a.n_text_ctx, state, heads, layers, a.n_mels, ftype))
        f.write(struct.pack("<ii", n_mel, n_fft))
        f.write(array.array("f", filt).tobytes())
        toks = make_vocab(n_file_tokens, rng)
        f.write(struct.pack("<i", len(toks)))
        for t in toks:
            f.write(struct.pack("<I", len(t)))
            f.write(t)

        w = Writer(f, ftype, a.std, rng)
        S = state
        # encoder
        w.f32data("encoder.positional_embedding", [S, a.n_audio_ctx], sinusoids(a.n_audio_ctx, S))
        w.random("encoder.conv1.weight", [3, a.n_mels, S])
        w.random("encoder.conv1.bias", [1, S], f16_ok=False)
        w.random("encoder.conv2.weight", [3, S, S])
        w.random("encoder.conv2.bias", [1, S], f16_ok=False)
        w.const("encoder.ln_post.weight", [S], 1.0)
        w.const("encoder.ln_post.bias", [S], 0.0)

        def block(prefix, cross=False):
            for attn in (["attn", "cross_attn"] if cross else ["attn"]):
                w.const(f"{prefix}.{attn}_ln.weight", [S], 1.0)
                w.const(f"{prefix}.{attn}_ln.bias", [S], 0.0)
                w.random(f"{prefix}.{attn}.query.weight", [S, S])
                w.random(f"{prefix}.{attn}.query.bias", [S], f16_ok=False)
                w.random(f"{prefix}.{attn}.key.weight", [S, S])          # no key bias in whisper
                w.random(f"{prefix}.{attn}.value.weight", [S, S])
                w.random(f"{prefix}.{attn}.value.bias", [S], f16_ok=False)
                w.random(f"{prefix}.{attn}.out.weight", [S, S])
                w.random(f"{prefix}.{attn}.out.bias", [S], f16_ok=False)
            w.const(f"{prefix}.mlp_ln.weight", [S], 1.0)
            w.const(f"{prefix}.mlp_ln.bias", [S], 0.0)
            w.random(f"{prefix}.mlp.0.weight", [S, 4 * S])
            w.random(f"{prefix}.mlp.0.bias", [4 * S], f16_ok=False)
            w.random(f"{prefix}.mlp.2.weight", [4 * S, S])
            w.random(f"{prefix}.mlp.2.bias", [S], f16_ok=False)

        for i in range(layers):
            block(f"encoder.blocks.{i}")
        # decoder
        w.random("decoder.positional_embedding", [S, a.n_text_ctx], f16_ok=False)
        w.random("decoder.token_embedding.weight", [S, n_vocab])
        w.const("decoder.ln.weight", [S], 1.0)
        w.const("decoder.ln.bias", [S], 0.0)
        for i in range(layers):
            block(f"decoder.blocks.{i}", cross=True)
        size = f.tell()

    print(f"{a.out}: {size} bytes, {w.n_tensors} tensors, {w.n_params/1e6:.2f}M params, "
          f"state={S} layers={layers} heads={heads} n_vocab={n_vocab} ftype={ftype}")


if __name__ == "__main__":
    main()
