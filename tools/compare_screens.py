"""Renders every scene of tools/render_screens.py from this checkout and from another built one,
and compares the pictures pixel by pixel.

    .venv/bin/python tools/compare_screens.py --against DIR [--against DIR ...] [--plain-against] [--out DIR] [--jobs N]
        [--themes Dark,Light] [--profiles 800x600,...] [--languages ENG,CHN] [scene name ...]

Every side is drawn by this checkout's driver and scenes; each `--against DIR` names a checkout
whose built module draws another side, compared with this one (this checkout itself renders it
twice: a check that the renders are deterministic). With `--plain-against` the other sides are
drawn by plain Kivy, the window keeping no still picture: a kept picture that went stale shows as
a difference.
Every scene is rendered at every window profile, in both languages and each main theme, each
variant in a fresh interpreter on its own Xvfb, `--jobs` of them at once. The avatars are
stopped at their first frame in every picture, so no pixel is left out of the comparison.

Pictures go to <out>/this/<theme>/ and <out>/against-<n>/<theme>/ (n counts the --against
checkouts from 1); for each picture that differs, <out>/diff-<n>/<theme>/ gets one with the
differing pixels in magenta over a dimmed copy of this side's. The report gives per scene the count of differing pixels over all its variants; the
exit status is 1 when a picture differs, is missing on one side or a render failed.
"""
import argparse
import os
import shutil
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import numpy
from PIL import Image

from render_screens import LANGUAGES, PROFILES, ROOT, all_scenes, run_variant, variant_command

THEMES = ("Dark", "Light")  # the main themes the settings offer
MARK = (255, 0, 255)


def parsed(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--against", required=True, action="append", help="another built checkout")
    parser.add_argument("--plain-against", action="store_true", help="draw the other side with plain Kivy")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "render", "compare"))
    parser.add_argument("--jobs", type=int, default=3, help="variants rendered at once")
    parser.add_argument("--themes", default=",".join(THEMES))
    parser.add_argument("--profiles", default=",".join(PROFILES))
    parser.add_argument("--languages", default=",".join(LANGUAGES))
    parser.add_argument("names", nargs="*", help="scenes to render (all by default)")
    options = parser.parse_args(argv)
    for field, known in (("themes", THEMES), ("profiles", PROFILES), ("languages", LANGUAGES)):
        chosen = getattr(options, field).split(",")
        if unknown := [value for value in chosen if value not in known]:
            parser.error(f"unknown {field}: {', '.join(unknown)} (known: {', '.join(known)})")
        setattr(options, field, chosen)
    for against in options.against:
        if not os.path.isdir(os.path.join(against, "QuorvCode")):
            parser.error(f"{against} is not a checkout: it has no QuorvCode folder")
    known_scenes = {scene.name for scene in all_scenes()}
    if unknown := [name for name in options.names if name not in known_scenes]:
        parser.error(f"unknown scenes: {', '.join(unknown)}")
    return options


def sides(options):
    """(name, checkout) of every side: this one first."""
    return [("this", ROOT)] + [(f"against-{n}", os.path.abspath(against))
                               for n, against in enumerate(options.against, start=1)]


def commands(options):
    """(side, theme, profile, language, command) of every variant to render."""
    for theme in options.themes:
        for side, game in sides(options):
            folder = os.path.join(options.out, side, theme)
            os.makedirs(folder, exist_ok=True)
            plain = side != "this" and options.plain_against
            for profile in options.profiles:
                for language in options.languages:
                    yield side, theme, profile, language, variant_command(
                        profile, language, folder, options.names, theme, plain, game)


def render_all(options):
    """Renders every variant; returns the failures, one text each."""
    os.environ.pop("DISPLAY", None)  # each variant starts an Xvfb of its own
    variants = list(commands(options))

    def render(variant):
        side, theme, profile, language, command = variant
        done = run_variant(command)
        warnings = [line for line in done.stdout.splitlines() if line.startswith("WARNING")]
        for line in warnings:
            print(f"{side} {theme} {profile} {language}: {line}", flush=True)
        if done.returncode != 0:
            return f"{side} {theme} {profile} {language}:\n{done.stderr[-3000:]}"
        return None
    with ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        return [failure for failure in pool.map(render, variants) if failure]


def differing_pixels(this_path, against_path, diff_path):
    """The count of pixels that differ between two pictures (all of them when their sizes
    differ); writes the diff picture when any does."""
    this = numpy.asarray(Image.open(this_path).convert("RGB"))
    against = numpy.asarray(Image.open(against_path).convert("RGB"))
    if this.shape != against.shape:
        return this.shape[0] * this.shape[1]
    differs = numpy.any(this != against, axis=2)
    count = int(differs.sum())
    if count:
        marked = (this // 3).astype(numpy.uint8)
        marked[differs] = MARK
        os.makedirs(os.path.dirname(diff_path), exist_ok=True)
        Image.fromarray(marked).save(diff_path)
    return count


def compare_all(options, side):
    """Per scene: [total differing pixels, variants differing, lines of the variants that differ]
    between this side and `side`."""
    by_scene = {}
    names = sorted((scene.name for scene in all_scenes()), key=len, reverse=True)  # the longest name that fits
    for theme in options.themes:
        this_dir, against_dir = (os.path.join(options.out, name, theme) for name in ("this", side))
        for file in sorted(set(os.listdir(this_dir)) | set(os.listdir(against_dir))):
            if not file.endswith(".png"):
                continue
            scene = next((name for name in names if file.startswith(name + "_")
                          and file[len(name) + 1:].rsplit("_", 1)[0] in PROFILES), file)
            entry = by_scene.setdefault(scene, [0, 0, []])
            this_path, against_path = os.path.join(this_dir, file), os.path.join(against_dir, file)
            missing = [name for name, path in (("this", this_path), (side, against_path)) if not os.path.exists(path)]
            if missing:
                entry[1] += 1
                entry[2].append(f"  {theme}/{file}: missing on {missing[0]}")
                continue
            diff_path = os.path.join(options.out, side.replace("against", "diff"), theme, file)
            count = differing_pixels(this_path, against_path, diff_path)
            if count:
                entry[0] += count
                entry[1] += 1
                entry[2].append(f"  {theme}/{file}: {count} pixels differ  {diff_path}")
    return by_scene


def main(argv):
    options = parsed(argv)
    started = time.monotonic()
    for name in os.listdir(options.out) if os.path.isdir(options.out) else ():
        if name == "this" or name.startswith(("against-", "diff-")):
            shutil.rmtree(os.path.join(options.out, name))
    failures = render_all(options)
    rendered = time.monotonic()
    pictures = sum(len(os.listdir(os.path.join(options.out, "this", theme))) for theme in options.themes)
    differing = 0
    for side, checkout in sides(options)[1:]:
        print(f"== this checkout ({ROOT}) against {side} ({checkout}{', plain Kivy' if options.plain_against else ''})")
        by_scene = compare_all(options, side)
        for scene, (count, variants, lines) in sorted(by_scene.items()):
            print(f"{scene}: {count} pixels differ in {variants} pictures")
            for line in lines:
                print(line)
            differing += variants
        print(f"{len(by_scene)} scenes, {sum(v for _, v, _ in by_scene.values())} pictures differing")
    for failure in failures:
        print("FAILED", failure, file=sys.stderr)
    print(f"{pictures} pictures a side, {differing} differing, {len(failures)} renders failed;"
          f" rendered in {rendered - started:.0f} s, compared in {time.monotonic() - rendered:.0f} s")
    return 1 if differing or failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
