"""Per-frame figures of the window's drawing, for the pause bench's --frames: for each frame drawn,
the UI thread's wall and processor time since the frame before, the processor time it spent in
the draw (issuing the canvas), the wall time of the buffer swap, the software renderer's threads'
processor time from the draw to the end of the swap, the canvas instructions drawn, and whether
the still layers' kept picture was drawn anew in it (its gate applied its content)."""
import os
import time

RENDERER_PREFIX = "llvmpipe"


def renderer_threads():
    """The task ids of the software renderer's threads in this process."""
    tasks = []
    for task in os.listdir("/proc/self/task"):
        try:
            with open(f"/proc/self/task/{task}/comm", encoding="ascii") as stream:
                if stream.read().startswith(RENDERER_PREFIX):
                    tasks.append(task)
        except OSError:
            continue
    return tasks


def on_cpu_ns(tasks):
    """Nanoseconds the given threads have run, all together."""
    total = 0
    for task in tasks:
        try:
            with open(f"/proc/self/task/{task}/schedstat", encoding="ascii") as stream:
                total += int(stream.read().split()[0])
        except OSError:
            continue
    return total


def drawn_instructions(group, skipped):
    """The instructions Kivy applies when it draws `group`, less the content of the groups in
    `skipped` (an Fbo whose content is not applied this frame)."""
    from kivy.graphics.instructions import InstructionGroup
    count = 0
    for instruction in group.children:
        count += 1
        if isinstance(instruction, InstructionGroup) and instruction not in skipped:
            count += drawn_instructions(instruction, skipped)
    return count


class FrameTrace:
    """Wraps the window's draw and swap; `frames` holds one dict per frame drawn."""

    def __init__(self, window):
        self.window, self.frames = window, []
        self.renderer = renderer_threads()
        self.last_end = (time.perf_counter(), time.thread_time())
        self.pending = None
        self.draw, self.flip = window.on_draw, window.flip
        window.on_draw, window.flip = self.traced_draw, self.traced_flip

    def gate(self):
        for top in self.window.children:
            layers = getattr(top, "_still_layers", None)
            if layers is not None and layers._fbo is not None:
                return layers._fbo
        return None

    def traced_draw(self):
        gate = self.gate()
        redrawn = gate is not None and gate.needs_redraw
        skipped = [gate] if gate is not None and not redrawn else []
        count = drawn_instructions(self.window.canvas, skipped)
        renderer, wall, ui = on_cpu_ns(self.renderer), time.perf_counter(), time.thread_time()
        self.draw()
        self.pending = {"redrawn": redrawn, "instructions": count, "renderer_from": renderer,
                        "start": wall, "draw_ms": (time.thread_time() - ui) * 1000}

    def traced_flip(self):
        began = time.perf_counter()
        self.flip()
        end, ui = time.perf_counter(), time.thread_time()
        frame = self.pending or {"redrawn": None, "instructions": 0, "renderer_from": on_cpu_ns(self.renderer),
                                 "start": began, "draw_ms": 0.0}
        self.pending = None
        self.frames.append({
            "at": end, "wall_ms": (end - self.last_end[0]) * 1000, "ui_ms": (ui - self.last_end[1]) * 1000,
            "draw_ms": frame["draw_ms"], "swap_ms": (end - began) * 1000,
            "renderer_ms": (on_cpu_ns(self.renderer) - frame["renderer_from"]) / 1e6,
            "instructions": frame["instructions"], "redrawn": frame["redrawn"]})
        self.last_end = (end, ui)

    def between(self, start, end):
        return [frame for frame in self.frames if start <= frame["at"] <= end]

    def stop(self):
        del self.window.on_draw, self.window.flip
