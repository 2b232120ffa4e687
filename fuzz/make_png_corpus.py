"""Writes the seeds of the --from fuzzer into fuzz/png_corpus: pictures of series-render, small
and large, and damaged copies of one of them. Run again whenever the settings chunks change:
    python3 fuzz/make_png_corpus.py build/series-render
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "png_corpus")

PICTURES = {
    "tiny": ["--size", "16"],
    "tiny-square": ["--size", "24", "--half-size", "1e-300"],
    "phase": ["--size", "32", "--part", "arg", "--center", "0.5,-0.5", "--marker"],
    "one-term": ["--size", "48", "--terms", "1", "--no-border", "--part", "abs"],
    "drifting": ["--size", "64", "--keys", "Right Up d", "--x", "-0.5,0.5", "--levels", "4"],
    "start": [],
}


def main(render):
    os.makedirs(CORPUS, exist_ok=True)
    for name in os.listdir(CORPUS):
        os.remove(os.path.join(CORPUS, name))
    made = {}
    for name, args in PICTURES.items():
        made[name] = subprocess.run([render, *args, "--output", "-"], capture_output=True,
                                    check=True).stdout
    base = made["tiny"]
    parts = png.chunks(base)
    texts = [k for k, (kind, _) in enumerate(parts) if kind == b"tEXt"]
    others = [p for p in parts if p[0] != b"tEXt"]

    def valued(name, value):
        return png.assemble([png.text_chunk(name, value)
                             if kind == b"tEXt" and body.startswith(name.encode() + b"\0")
                             else (kind, body) for kind, body in parts])

    made.update({
        "damaged-cut": base[:len(base) * 2 // 3],
        "damaged-no-end": png.assemble(parts[:-1]),
        "damaged-header-checksum": png.assemble(parts, broken_crc=(0,)),
        "damaged-text-checksum": png.assemble(parts, broken_crc=(texts[0],)),
        "damaged-no-settings": png.assemble(others),
        "damaged-twice": png.assemble(parts[:2] + parts[1:]),
        "damaged-terms": valued("terms", "0"),
        "damaged-x": valued("x", "1e999,0"),
        "damaged-iend-cut": base[:-1],
        "damaged-signature-begun": base[:1],
        "damaged-text-nul": valued("terms", "50\0x"),
        "text-after-the-image": png.assemble(others[:-1] + [parts[k] for k in texts] + others[-1:]),
        "lines": "".join(f"{k}={v}\n" for k, v in png.text(base)).encode(),
    })
    for name, data in made.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
