#!/usr/bin/env python3
"""Write a tiny *scripted* whisper.cpp ggml model whose decoder always
transcribes a fixed phrase, whatever the audio.  Standard library only.

The decoder is made a Markov chain on the current input token:
  * every self-/cross-attention block has zero Q/K/V/out weights and biases and
    the positional embeddings are zero, so neither the context, the prompt, the
    position nor the audio reaches the residual stream (the encoder is all
    zeros too: conv -> +sinusoids -> layer norm, finite and ignored);
  * the "scripted" tokens (SOT, <|en|>, transcribe, translate, notimestamps,
    <|0.00|>, <|t_end|>, EOT and one id per phrase position) get orthogonal
    zero-mean embedding directions c*u_k (u_k = rows 1.. of a Sylvester
    Hadamard matrix, entries +-1, c = 80/state); every other token has a zero
    embedding (logit exactly 0);
  * hidden unit k of the single decoder MLP fires only for scripted input
    token k (W1 row = 0.5*u_k, bias -state/4: pre-activation +state/4 vs
    -state/4, GELU exactly x or 0) and its W2 column writes 8*u_next - c*u_k
    (cancelling the input), so the final layer norm outputs exactly u_next and
    the tied output projection gives the successor a logit of 80 against
    exactly 0 for every other token (p = 1 - 5e-31).

Chain (timestamps on, the whisper.cpp default; the last prompt token is SOT
for English-only models and <|transcribe|>/<|translate|> for multilingual ones):
    SOT / transcribe / translate -> <|0.00|> -> phrase[0] -> ... -> phrase[-1]
    -> <|t_end|> -> EOT
Extra edges:
    SOT -> <|en|> as second choice (language auto-detection returns "en";
           language tokens are always masked when sampling)
    <|notimestamps|> -> phrase[0]                 (no_timestamps = true)
    phrase[-1] -> EOT as second choice (wins when timestamps are masked)
    <|en|> -> transcribe

Each phrase position gets its own token id (strings may repeat), so phrases
with repeated words work.  The vocabulary written to the file is the 256
single bytes (ids 0..255, so any prompt text tokenizes) followed by the
phrase tokens; whisper.cpp names the remaining ids itself.

Examples:
  scripted-ggml-model.py -o hello-en.bin
  scripted-ggml-model.py --multilingual -o hello-multi.bin
  scripted-ggml-model.py --phrase " Good" " morning" "." -o morning.bin
  scripted-ggml-model.py --text " The quick brown fox." -o fox.bin
"""
import argparse
import array
import math
import re
import struct
import sys

from ggml_model import mel_filters, sinusoids, tensor_header

N_AUDIO_CTX = 1500      # default: standard 30 s window, 20 ms timestamp precision
N_TEXT_CTX = 128        # default minimum decoder context (real models: 448)
N_MELS = 80

LOGIT = 80.0            # logit of the scripted successor (everything else: 0).  Kept below ~100:
                        # whisper.cpp computes no_speech_prob from logits slot 0, which after a
                        # multi-token first decode holds zeros while the max is taken over all
                        # slots; 51864*exp(-LOGIT) must not underflow or no_speech_prob = inf.
W1_GAIN = 0.5           # W1 row = 0.5*u_k  -> dot with LN(u_k)=u_k is 0.5*S
NEXT_MAIN = 8.0         # residual written for the successor
NEXT_SECOND = 4.0       # residual written for a second-choice successor


def special_ids(n_vocab):
    """Replicates whisper_model_load(): special-token ids from n_vocab."""
    ids = dict(eot=50256, sot=50257, translate=50357, transcribe=50358, solm=50359,
               prev=50360, nosp=50361, not_=50362, beg=50363)
    multilingual = n_vocab >= 51865
    if multilingual:
        n_langs = n_vocab - 51765 - 1
        dt = n_langs - 98
        ids["eot"] += 1
        ids["sot"] += 1
        for k in ("translate", "transcribe", "solm", "prev", "nosp", "not_", "beg"):
            ids[k] += dt
    ids["lang_en"] = ids["sot"] + 1          # whisper_token_lang(ctx, 0)
    return ids, multilingual


def hadamard_row(i, n):
    """Row i of the n x n Sylvester Hadamard matrix (entries +-1)."""
    return [(-1.0 if bin(i & j).count("1") & 1 else 1.0) for j in range(n)]


def split_text(text):
    """Rough GPT-2 style pre-tokenization: ' word', ' 123', ' punct...'."""
    return re.findall(r" ?[^\W\d_]+| ?\d+| ?[^\s\w]+|\s+", text)


class Writer:
    def __init__(self, f):
        self.f = f
        self.n_tensors = 0

    def header(self, name, ne, ttype):
        tensor_header(self.f, name, ne, ttype)
        self.n_tensors += 1

    def f32(self, name, ne, values=None, fill=0.0):
        """values: flat list in ggml order (ne[0] contiguous) or None -> constant."""
        self.header(name, ne, 0)
        n = math.prod(ne)
        if values is None:
            self.f.write(array.array("f", [fill]).tobytes() * n)
        else:
            assert len(values) == n, name
            self.f.write(array.array("f", values).tobytes())

    def f16_rows(self, name, ne, rows):
        """2-D f16 tensor, ne = [row_len, n_rows]; rows: {row_index: list}; others zero."""
        self.header(name, ne, 1)
        row_len, n_rows = ne
        zero_row = b"\x00\x00" * row_len
        cur = 0
        for r in sorted(rows):
            if r > cur:
                self.f.write(zero_row * (r - cur))
            vals = rows[r]
            assert len(vals) == row_len, name
            self.f.write(struct.pack("<%de" % row_len, *vals))
            cur = r + 1
        if n_rows > cur:
            self.f.write(zero_row * (n_rows - cur))

    def f16_zero(self, name, ne):
        self.header(name, ne, 1)
        self.f.write(b"\x00\x00" * math.prod(ne))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-o", "--out", required=True, help="output .bin path")
    g = ap.add_mutually_exclusive_group()
    g.add_argument("--phrase", nargs="+", metavar="TOKEN",
                   help='token strings, e.g. " Hello" " world" "."  (default)')
    g.add_argument("--text", help='phrase as one string, split GPT-2 style into " word"/punct tokens')
    ap.add_argument("--multilingual", action="store_true", help="n_vocab 51865 (default: 51864, English-only)")
    ap.add_argument("--n-vocab", type=int, help="override n_vocab (51864 en, 51865 multilingual, 51866 v3-style)")
    ap.add_argument("--t-end", type=float, default=1.0,
                    help="closing timestamp in seconds (multiple of 0.02, 0.02..30; default 1.0)")
    ap.add_argument("--state", type=int, default=0,
                    help="n_audio_state = n_text_state, power of two >= 64 (default: 64, or larger if the phrase needs it)")
    ap.add_argument("--audio-layers", type=int, default=0, choices=(0, 1),
                    help="encoder blocks (default 0: conv + layer norm only, which halves the encode time; "
                         "1 = one all-zero block like a normal model)")
    ap.add_argument("--n-text-ctx", type=int, default=0,
                    help="decoder context (default: 128, or more if the phrase needs it; real models: 448).  "
                         "whisper.cpp keeps at most n_text_ctx/2 prompt/history tokens (each costs a full "
                         "51864-logit row) and samples at most n_text_ctx/2-4 tokens per window")
    ap.add_argument("--n-audio-ctx", type=int, default=N_AUDIO_CTX,
                    help="encoder context (default 1500 like every real model; smaller = faster encoder, "
                         "but whisper_full() then rejects params.audio_ctx > this value)")
    a = ap.parse_args()

    phrase = a.phrase if a.phrase else (split_text(a.text) if a.text else [" Hello", " world", "."])
    if not phrase or any(t == "" for t in phrase):
        sys.exit("phrase must contain at least one non-empty token")
    phrase_b = [t.encode("utf-8") for t in phrase]

    n_vocab = a.n_vocab or (51865 if a.multilingual else 51864)
    if n_vocab not in (51864, 51865, 51866):
        sys.exit("n_vocab must be 51864, 51865 or 51866")
    sp, multilingual = special_ids(n_vocab)
    beg = sp["beg"]
    k_end = int(round(a.t_end / 0.02))
    if not (1 <= k_end <= 1500) or beg + k_end >= n_vocab:
        sys.exit("--t-end must be in 0.02 .. 30.0")
    ts0, t_end = beg, beg + k_end

    # token ids: bytes 0..255, phrase tokens 256.. (one id per position)
    phrase_ids = [256 + i for i in range(len(phrase))]
    file_vocab = [bytes([b]) for b in range(256)] + phrase_b
    assert len(file_vocab) < sp["eot"]

    # successor table: input token -> [(target token, residual weight), ...]
    succ = {
        sp["sot"]: [(ts0, NEXT_MAIN), (sp["lang_en"], NEXT_SECOND)],
        sp["lang_en"]: [(sp["transcribe"], NEXT_MAIN)],
        sp["transcribe"]: [(ts0, NEXT_MAIN)],
        sp["translate"]: [(ts0, NEXT_MAIN)],
        sp["not_"]: [(phrase_ids[0], NEXT_MAIN)],
        ts0: [(phrase_ids[0], NEXT_MAIN)],
        t_end: [(sp["eot"], NEXT_MAIN)],
    }
    for i, tid in enumerate(phrase_ids[:-1]):
        succ[tid] = [(phrase_ids[i + 1], NEXT_MAIN)]
    succ[phrase_ids[-1]] = [(t_end, NEXT_MAIN), (sp["eot"], NEXT_SECOND)]

    scripted = sorted(set(succ) | {t for v in succ.values() for t, _ in v})
    S = a.state or 64
    while S - 1 < len(scripted):
        S *= 2
    if S < 64 or S & (S - 1):
        sys.exit("--state must be a power of two >= 64")
    if S - 1 < len(scripted):
        sys.exit(f"state {S} too small for {len(scripted)} scripted tokens")
    n_head = max(1, S // 32)
    n_ff = 4 * S
    # whisper.cpp samples at most n_text_ctx/2-4 tokens per window: <|0.00|> phrase <|t_end|> EOT
    if not a.n_text_ctx:
        a.n_text_ctx = max(N_TEXT_CTX, -(-2 * (len(phrase) + 7) // 32) * 32)
    if len(phrase) + 3 > a.n_text_ctx // 2 - 4:
        sys.exit(f"phrase too long for n_text_ctx {a.n_text_ctx} (at most {a.n_text_ctx // 2 - 7} tokens)")
    if len(succ) > n_ff:
        sys.exit("too many scripted inputs for the MLP")

    direction = {tid: hadamard_row(i + 1, S) for i, tid in enumerate(scripted)}   # row 0 (all ones) unused
    C_EMB = LOGIT / S                    # embedding entries +-C_EMB; logit = C_EMB*|u|^2 = LOGIT

    # decoder token embedding (tied output projection)
    te_rows = {tid: [C_EMB * x for x in direction[tid]] for tid in scripted}

    # decoder MLP lookup table
    act = W1_GAIN * S - S / 4.0          # active pre-activation (= S/4 = 16 for S=64)
    bias1 = -S / 4.0                     # inactive units sit at -S/4 -> GELU == 0 exactly
    w1_rows = {}
    w2 = [[0.0] * n_ff for _ in range(S)]          # w2[out][unit]
    for k, tid in enumerate(sorted(succ)):
        u_in = direction[tid]
        w1_rows[k] = [W1_GAIN * x for x in u_in]
        target = [-C_EMB * x for x in u_in]         # cancel the input embedding
        for t, wgt in succ[tid]:
            target = [y + wgt * x for y, x in zip(target, direction[t])]
        for o in range(S):
            w2[o][k] = target[o] / act
    w2_rows = {o: w2[o] for o in range(S)}

    n_mel, n_fft, filt = mel_filters(n_mels=N_MELS)

    with open(a.out, "wb") as f:
        f.write(struct.pack("<I", 0x67676D6C))
        f.write(struct.pack("<11i", n_vocab, a.n_audio_ctx, S, n_head, a.audio_layers,
                            a.n_text_ctx, S, n_head, 1, N_MELS, 1))
        f.write(struct.pack("<ii", n_mel, n_fft))
        f.write(array.array("f", filt).tobytes())
        f.write(struct.pack("<i", len(file_vocab)))
        for t in file_vocab:
            f.write(struct.pack("<I", len(t)))
            f.write(t)

        w = Writer(f)
        # encoder: all-zero weights (finite output, ignored by the zeroed cross-attention)
        w.f32("encoder.positional_embedding", [S, a.n_audio_ctx], sinusoids(a.n_audio_ctx, S))
        w.f16_zero("encoder.conv1.weight", [3, N_MELS, S])
        w.f32("encoder.conv1.bias", [1, S])
        w.f16_zero("encoder.conv2.weight", [3, S, S])
        w.f32("encoder.conv2.bias", [1, S])
        w.f32("encoder.ln_post.weight", [S], fill=1.0)
        w.f32("encoder.ln_post.bias", [S])

        def attn(prefix):
            w.f32(f"{prefix}_ln.weight", [S], fill=1.0)
            w.f32(f"{prefix}_ln.bias", [S])
            w.f16_zero(f"{prefix}.query.weight", [S, S])
            w.f32(f"{prefix}.query.bias", [S])
            w.f16_zero(f"{prefix}.key.weight", [S, S])
            w.f16_zero(f"{prefix}.value.weight", [S, S])
            w.f32(f"{prefix}.value.bias", [S])
            w.f16_zero(f"{prefix}.out.weight", [S, S])
            w.f32(f"{prefix}.out.bias", [S])

        for il in range(a.audio_layers):
            p = f"encoder.blocks.{il}"
            attn(f"{p}.attn")
            w.f32(f"{p}.mlp_ln.weight", [S], fill=1.0)
            w.f32(f"{p}.mlp_ln.bias", [S])
            w.f16_zero(f"{p}.mlp.0.weight", [S, n_ff])
            w.f32(f"{p}.mlp.0.bias", [n_ff])
            w.f16_zero(f"{p}.mlp.2.weight", [n_ff, S])
            w.f32(f"{p}.mlp.2.bias", [S])

        # decoder
        w.f32("decoder.positional_embedding", [S, a.n_text_ctx])
        w.f16_rows("decoder.token_embedding.weight", [S, n_vocab], te_rows)
        w.f32("decoder.ln.weight", [S], fill=1.0)
        w.f32("decoder.ln.bias", [S])
        p = "decoder.blocks.0"
        attn(f"{p}.attn")
        attn(f"{p}.cross_attn")
        w.f32(f"{p}.mlp_ln.weight", [S], fill=1.0)
        w.f32(f"{p}.mlp_ln.bias", [S])
        w.f16_rows(f"{p}.mlp.0.weight", [S, n_ff], w1_rows)
        w.f32(f"{p}.mlp.0.bias", [n_ff], fill=bias1)
        w.f16_rows(f"{p}.mlp.2.weight", [n_ff, S], w2_rows)
        w.f32(f"{p}.mlp.2.bias", [S])
        size = f.tell()

    print(f"{a.out}: {size} bytes, {w.n_tensors} tensors, n_vocab={n_vocab} "
          f"({'multilingual' if multilingual else 'English-only'}), state={S}, heads={n_head}, "
          f"audio_layers={a.audio_layers}, n_audio_ctx={a.n_audio_ctx}, n_text_ctx={a.n_text_ctx}, "
          f"phrase={''.join(phrase)!r} as {len(phrase)} tokens (ids {phrase_ids[0]}..{phrase_ids[-1]}), "
          f"t_end=<|{k_end * 0.02:.2f}|> (id {t_end}), {len(scripted)} scripted tokens")


if __name__ == "__main__":
    main()
