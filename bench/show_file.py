"""Writing a show for bench/idle.sh: the file's closing size line, the
console's last-show setting and the simulator's saved fader positions."""
import os


def quoted(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def store(home, file_name, lines, faders=None):
    """Writes lines as the show file_name under home's shows folder, closed
    by its size line (the size counts its own digits), makes it the last
    show and, given faders (the simulator's settings lines), the simulator's
    saved positions."""
    body = "\n".join(lines) + "\nSize="
    size = len(body) + 2
    while len(body) + len(str(size)) + 1 != size:
        size = len(body) + len(str(size)) + 1
    tessra = os.path.join(home, "TESSRA")
    shows = os.path.join(tessra, "SHOWS")
    os.makedirs(shows, exist_ok=True)
    show = os.path.join(shows, file_name)
    with open(show, "w") as out:
        out.write(body + str(size) + "\n")
    with open(os.path.join(tessra, "tessra.ini"), "w") as out:
        out.write("[Show]\nlast_show=%s\n" % show)
    if faders is not None:
        with open(os.path.join(tessra, "TessraSim.ini"), "w") as out:
            out.write("[Simulator]\n" + "\n".join(faders) + "\n")
