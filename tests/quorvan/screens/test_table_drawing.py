"""What a table costs to draw: no instruction of either table uses the stencil buffer, which
under a software renderer clears and redraws the whole window for each picture at every frame."""
import pytest


def instructions(canvas, children):
    """The canvas's instructions, its groups' included, but not those of the child widgets' canvases."""
    from kivy.graphics.instructions import InstructionGroup
    for instruction in canvas.children:
        if any(instruction is child.canvas for child in children):
            continue
        yield instruction
        if isinstance(instruction, InstructionGroup):
            yield from instructions(instruction, children)


def stencil_users(root):
    found = []
    for widget in root.walk(restrict=True):
        canvas = widget.canvas
        groups = [canvas] + [group for group, made in ((canvas.before, canvas.has_before),
                                                        (canvas.after, canvas.has_after)) if made]
        if any(type(i).__name__.startswith("Stencil") for group in groups for i in instructions(group, widget.children)):
            found.append(type(widget).__name__)
    return found


@pytest.mark.parametrize("kind", ["single", "multi"])
def test_no_widget_of_the_table_draws_with_the_stencil_buffer(build_screen, clock, kind):
    screen = build_screen(kind)
    clock.step()
    assert stencil_users(screen) == []
