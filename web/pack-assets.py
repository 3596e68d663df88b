#!/usr/bin/env python3
"""The page's copy of a desktop asset tree, made smaller for the download:

    pack-assets.py SRC DEST FONT_IN FONT_OUT TEXT_DIR...

sounds as MP3 (every phone browser's Web Audio decodes it; FileJSON/audio.json names them),
pictures recompressed losslessly (optipng), and the fallback font cut down to the characters
the game's texts use (every character of the content's and the game's text files in TEXT_DIR,
and printable ASCII). A file is made again only when its source is newer.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys


def newer(src, dest):
    return not os.path.exists(dest) or os.path.getmtime(src) > os.path.getmtime(dest)


def mp3(src, dest):
    # Variable bit rate around 100 kbit/s: effects and tunes sound as before on a phone's speaker.
    subprocess.run(['lame', '--quiet', '-V', '6', src, dest + '.part'], check=True)
    os.replace(dest + '.part', dest)


def png(src, dest):
    subprocess.run(['optipng', '-quiet', '-o2', '-strip', 'all', '-out', dest + '.part', src], check=True)
    # optipng keeps the smaller of the two: a picture it cannot improve is copied as it is.
    os.replace(dest + '.part', dest)


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    src, dest, font_in, font_out, text_dirs = argv[0], argv[1], argv[2], argv[3], argv[4:]
    jobs = []
    wanted = set()
    for root, _, files in os.walk(src):
        rel = os.path.relpath(root, src)
        if rel.split(os.sep)[0] == 'web':
            continue  # the page's own icons, not content
        os.makedirs(os.path.join(dest, rel), exist_ok=True)
        for f in files:
            s = os.path.join(root, f)
            d = os.path.join(dest, rel, f)
            if f.endswith('.wav'):
                d = d[:-4] + '.mp3'
                if newer(s, d):
                    jobs.append((mp3, s, d))
            elif f.endswith('.json') and rel == 'FileJSON' and f == 'audio.json':
                with open(s, encoding='utf-8') as fh:
                    text = fh.read().replace('.wav"', '.mp3"')
                with open(d + '.part', 'w', encoding='utf-8') as fh:
                    fh.write(text)
                os.replace(d + '.part', d)
            elif f.endswith('.png') or (f.endswith('.jpg') and open(s, 'rb').read(4) == b'\x89PNG'):
                if newer(s, d):
                    jobs.append((png, s, d))
            elif newer(s, d):
                shutil.copy2(s, d)
            wanted.add(os.path.normpath(d))
    # Files of an earlier pack whose source is gone.
    for root, _, files in os.walk(dest):
        for f in files:
            p = os.path.normpath(os.path.join(root, f))
            if p not in wanted:
                os.remove(p)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for f in [pool.submit(job, s, d) for job, s, d in jobs]:
            f.result()

    chars = set(chr(c) for c in range(0x20, 0x7f))
    for top in text_dirs:
        for root, _, files in os.walk(top):
            for f in files:
                if f.endswith(('.json', '.csv', '.txt', '.cpp', '.h', '.ExportJson')):
                    with open(os.path.join(root, f), encoding='utf-8', errors='ignore') as fh:
                        chars.update(fh.read())
    chars = ''.join(sorted(c for c in chars if c.isprintable()))
    text_file = font_out + '.chars'
    old = open(text_file, encoding='utf-8').read() if os.path.exists(text_file) else None
    if old != chars or newer(font_in, font_out):
        with open(text_file, 'w', encoding='utf-8') as fh:
            fh.write(chars)
        # Debian's fontTools (python3-fonttools) lives with the system's Python.
        py = '/usr/bin/python3' if os.path.exists('/usr/bin/python3') else sys.executable
        subprocess.run([py, '-m', 'fontTools.subset', font_in, '--text-file=' + text_file, '--output-file=' + font_out + '.part',
                        '--layout-features=*', '--no-hinting', '--drop-tables+=FFTM'], check=True)
        os.replace(font_out + '.part', font_out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
