#!/usr/bin/env python3
"""Plays matches between two GTP Othello engines.

Each opening of the list is played twice, with colours exchanged. The runner
keeps its own board: it checks every move an engine returns, sends it to the
other engine, and plays passes explicitly ("play COLOUR pass").

  tools/match/match.py --a "build/apps/vantel-cli gtp --level 59" \
                       --b "gtp-rhino -l 4" --games 50

Openings: the XOT list (one move string per line, e.g. "f5d6c4d3c2b3b4b5",
default tools/match/openings/xot-large.txt) or a 12-move list in the
"outBoards.txt" format (--openings data/outBoards.txt). The result line gives
wins, draws and losses of engine A, its score in percent and its average disc
margin, then each engine's average thinking time per game (time spent
answering genmove). With --clock MIN both engines are told, before each move,
the time they have left of MIN minutes for the game (GTP time_settings and
time_left), so that a timed engine keeps to its share. Each finished game is
reported on stderr as it ends, with both engines' thinking time so far; a
match stopped with Ctrl-C (SIGINT to the runner) still prints the result of
the games it finished. A long match can be split over processes with
--part I/N (same --games and --seed in each) and the result lines added up.
"""
import argparse
import os
import random
import shlex
import shutil
import subprocess
import sys
import time

DIRS = [(-1, -1), (-1, 0), (-1, 1), (0, -1), (0, 1), (1, -1), (1, 0), (1, 1)]
BLACK, WHITE = 2, 1


def initial_board():
    b = [0] * 64
    b[27] = WHITE
    b[36] = WHITE
    b[28] = BLACK
    b[35] = BLACK
    return b


def flips(board, sq, side):
    if board[sq]:
        return []
    col, row = sq % 8, sq // 8
    result = []
    for dx, dy in DIRS:
        x, y = col + dx, row + dy
        line = []
        while 0 <= x < 8 and 0 <= y < 8 and board[y * 8 + x] == 3 - side:
            line.append(y * 8 + x)
            x += dx
            y += dy
        if line and 0 <= x < 8 and 0 <= y < 8 and board[y * 8 + x] == side:
            result.extend(line)
    return result


def legal(board, side):
    return [sq for sq in range(64) if flips(board, sq, side)]


def play(board, sq, side):
    f = flips(board, sq, side)
    if not f:
        raise ValueError("illegal move")
    board[sq] = side
    for s in f:
        board[s] = side


def name(sq):
    return "abcdefgh"[sq % 8] + "12345678"[sq // 8]


def parse_move(text):
    text = text.strip().lower()
    if text in ("pass", "ps"):
        return None
    if len(text) == 2 and text[0] in "abcdefgh" and text[1] in "12345678":
        return (ord(text[1]) - ord("1")) * 8 + ord(text[0]) - ord("a")
    raise ValueError("bad move text %r" % text)


class Engine:
    def __init__(self, command, log):
        self.command = command
        self.proc = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, bufsize=1)
        self.log = log
        self.thinking = 0.0  # seconds spent answering genmove

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = []
        while True:
            got = self.proc.stdout.readline()
            if got == "":
                raise RuntimeError("engine %r ended" % self.command)
            got = got.rstrip("\r\n")
            if got == "" and answer:
                break
            if got == "" and not answer:
                continue
            answer.append(got)
        text = "\n".join(answer)
        if self.log:
            self.log.write("%s > %s\n%s\n" % (self.command, line, text))
        if text.startswith("?"):
            raise RuntimeError("engine %r refused %r: %s" % (self.command, line, text))
        return text[1:].strip()

    def send_pass(self, colour):
        # Some engines pass on their own and refuse an explicit pass.
        try:
            self.send("play %s pass" % colour)
        except RuntimeError:
            pass

    def close(self):
        try:
            self.send("quit")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()


def load_openings(path):
    openings = []
    with open(path) as f:
        data = f.read()
    if "\n" in data.strip() or len(data.strip()) % 24 != 0:
        for line in data.splitlines():
            line = line.strip()
            if line and not line.startswith("#"):
                openings.append(line)
    else:
        data = data.strip()
        openings = [data[i:i + 24] for i in range(0, len(data), 24)]
    return openings


def play_game(black, white, opening, colour_names=("black", "white"), clock=0):
    """clock: seconds per side for the game; each engine is told its own time
    left ("time_left") before every genmove. 0 leaves the engines' clocks
    alone."""
    board = initial_board()
    side = BLACK
    engines = {BLACK: black, WHITE: white}
    used = {BLACK: 0.0, WHITE: 0.0}
    for e in (black, white):
        e.send("clear_board")
        if clock:
            e.send("time_settings %d 0 0" % clock)
    moves = [parse_move(opening[i:i + 2]) for i in range(0, len(opening), 2)]
    for sq in moves:
        if not legal(board, side):
            for e in (black, white):
                e.send_pass("black" if side == BLACK else "white")
            side = 3 - side
        play(board, sq, side)
        for e in (black, white):
            e.send("play %s %s" % ("black" if side == BLACK else "white", name(sq)))
        side = 3 - side
    passes = 0
    while passes < 2:
        colour = "black" if side == BLACK else "white"
        if not legal(board, side):
            passes += 1
            for e in (black, white):
                e.send_pass(colour)
            side = 3 - side
            continue
        passes = 0
        if clock:
            left = max(0, int(clock - used[side]))
            engines[side].send("time_left %s %d 0" % (colour, left))
        asked = time.time()
        answer = engines[side].send("genmove %s" % colour)
        spent = time.time() - asked
        engines[side].thinking += spent
        used[side] += spent
        sq = parse_move(answer)
        if sq is None or sq not in legal(board, side):
            raise RuntimeError("%s played an illegal move %r" % (engines[side].command, answer))
        play(board, sq, side)
        engines[3 - side].send("play %s %s" % (colour, name(sq)))
        side = 3 - side
    b = board.count(BLACK)
    w = board.count(WHITE)
    empties = 64 - b - w
    margin = b - w
    if margin > 0:
        margin += empties
    elif margin < 0:
        margin -= empties
    return margin  # from Black's side


def ensure_grhino(command):
    if "gtp-rhino" in command and not shutil.which("gtp-rhino") and not os.path.exists("/usr/games/gtp-rhino"):
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.check_call(sudo + ["apt-get", "install", "-y", "grhino"])


def resolve(command):
    parts = shlex.split(command)
    if parts and parts[0] == "gtp-rhino" and not shutil.which("gtp-rhino"):
        parts[0] = "/usr/games/gtp-rhino"
    return " ".join(shlex.quote(p) for p in parts)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_openings = os.path.join(here, "openings", "xot-large.txt")
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--a", required=True, help="GTP command of engine A")
    ap.add_argument("--b", required=True, help="GTP command of engine B")
    ap.add_argument("--openings", default=default_openings)
    ap.add_argument("--games", type=int, default=50, help="openings to play (each twice)")
    ap.add_argument("--seed", type=int, default=1, help="which openings: a seeded sample of the list")
    ap.add_argument("--part", default="0/1",
                    help="I/N: play only every N-th chosen opening, starting at the I-th, so that "
                         "one match can run as N processes")
    ap.add_argument("--log", help="write the GTP dialogue to this file")
    ap.add_argument("--clock", type=float, default=0,
                    help="minutes per side per game: each engine is told the time it has left "
                         "(GTP time_settings and time_left) before each of its moves")
    args = ap.parse_args()
    for c in (args.a, args.b):
        ensure_grhino(c)
    openings = load_openings(args.openings)
    rng = random.Random(args.seed)
    chosen = rng.sample(openings, min(args.games, len(openings)))
    try:
        part, parts = (int(x) for x in args.part.split("/"))
        if parts < 1 or not 0 <= part < parts:
            raise ValueError
    except ValueError:
        ap.error("--part takes I/N with 0 <= I < N")
    chosen = chosen[part::parts]
    log = open(args.log, "w") if args.log else None
    a = Engine(resolve(args.a), log)
    b = Engine(resolve(args.b), log)
    wins = draws = losses = 0
    margin_sum = 0
    start = time.time()
    try:
        for i, opening in enumerate(chosen):
            for a_black in (True, False):
                clock = int(args.clock * 60)
                m = play_game(a, b, opening, clock=clock) if a_black else play_game(b, a, opening, clock=clock)
                m_a = m if a_black else -m
                margin_sum += m_a
                if m_a > 0:
                    wins += 1
                elif m_a < 0:
                    losses += 1
                else:
                    draws += 1
                games = wins + draws + losses
                print("game %d: %s A %s, A %+d (W %d D %d L %d, %.0f s; thinking so far A %.1f s, B %.1f s)" % (
                    games, opening, "black" if a_black else "white", m_a, wins, draws, losses,
                    time.time() - start, a.thinking, b.thinking), file=sys.stderr, flush=True)
    except KeyboardInterrupt:
        # An interrupted match still reports the games it finished; an engine
        # in the middle of a search would answer "quit" only after it, so the
        # engines are stopped instead.
        print("interrupted", file=sys.stderr, flush=True)
        a.proc.kill()
        b.proc.kill()
    finally:
        a.close()
        b.close()
    games = wins + draws + losses
    score = 100.0 * (wins + 0.5 * draws) / games if games else 0.0
    print("A: %s\nB: %s\ngames %d  wins %d  draws %d  losses %d  score %.1f%%  average margin %+.2f" % (
        args.a, args.b, games, wins, draws, losses, score, margin_sum / games if games else 0.0))
    if games:
        print("thinking per game: A %.1f s, B %.1f s" % (a.thinking / games, b.thinking / games))


if __name__ == "__main__":
    main()
