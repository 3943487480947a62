#!/usr/bin/env python3
"""Connects Vantel's File System Game to any GTP Othello engine.

Vantel's Develop menu item "File System Game" exchanges moves through two
files in its working directory: the other program (the peer) writes its move
to "inmoves.txt" ("f5", or "pass"), Vantel answers in "outmoves.txt" with its
move or "pass"; each side deletes the file it has read. After every game
Vantel logs it in "gamelog.txt", starts a new one and takes the other colour.
This bridge is such a peer: it asks a GTP engine for its moves, keeps its own
board to check every move and to know when a side must pass, and plays a
series of games.

  fsgame_bridge.py --dir ~/.local/share/vantel --engine "gtp-rhino -l 1" --games 4

Start the bridge, then choose Develop > File System Game in Vantel (or the
other way round). Vantel plays the colour of its Game menu first ("Computer
Plays White" by default), so the engine plays the other one; --first tells
the bridge which colour the engine has in the first game (default black).
The bridge prints one line per game and a summary, and exits after the
series; Vantel keeps waiting until the File System Game is switched off
(menu item again, or key S).
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import time

BLACK, WHITE = 2, 1
DIRECTIONS = [(-1, -1), (-1, 0), (-1, 1), (0, -1), (0, 1), (1, -1), (1, 0), (1, 1)]
COLOUR_NAMES = {BLACK: "black", WHITE: "white"}


class Board:
    """The 8x8 board; square = column + 8 * row, a1 = 0."""

    def __init__(self):
        self.squares = [0] * 64
        self.squares[27] = self.squares[36] = WHITE
        self.squares[28] = self.squares[35] = BLACK
        self.side = BLACK

    def flips(self, square, side):
        if not 0 <= square < 64 or self.squares[square]:
            return []
        column, row = square % 8, square // 8
        flipped = []
        for dx, dy in DIRECTIONS:
            x, y, line = column + dx, row + dy, []
            while 0 <= x < 8 and 0 <= y < 8 and self.squares[y * 8 + x] == 3 - side:
                line.append(y * 8 + x)
                x, y = x + dx, y + dy
            if line and 0 <= x < 8 and 0 <= y < 8 and self.squares[y * 8 + x] == side:
                flipped.extend(line)
        return flipped

    def legal(self, side):
        return [s for s in range(64) if self.flips(s, side)]

    def over(self):
        return not self.legal(BLACK) and not self.legal(WHITE)

    def play(self, square):
        """Plays for the side to move; the turn stays when the opponent must pass."""
        flipped = self.flips(square, self.side)
        if not flipped:
            raise ValueError("illegal move %s for %s" % (name(square), COLOUR_NAMES[self.side]))
        self.squares[square] = self.side
        for s in flipped:
            self.squares[s] = self.side
        if self.legal(3 - self.side):
            self.side = 3 - self.side

    def count(self, side):
        return self.squares.count(side)


def name(square):
    return "abcdefgh"[square % 8] + "12345678"[square // 8]


def parse_square(text):
    text = text.strip().lower()
    if len(text) == 2 and text[0] in "abcdefgh" and text[1] in "12345678":
        return (ord(text[1]) - ord("1")) * 8 + ord(text[0]) - ord("a")
    return None


class GtpEngine:
    def __init__(self, command, log):
        self.command = command
        self.log = log
        self.proc = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, bufsize=1)

    def send(self, line, tolerate=False):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = []
        while True:
            got = self.proc.stdout.readline()
            if got == "":
                raise RuntimeError("the engine %r ended" % self.command)
            got = got.rstrip("\r\n")
            if got == "":
                if answer:
                    break
                continue
            answer.append(got)
        text = "\n".join(answer)
        if self.log:
            self.log.write("> %s\n%s\n" % (line, text))
            self.log.flush()
        if text.startswith("?"):
            if tolerate:
                return None
            raise RuntimeError("the engine refused %r: %s" % (line, text))
        return text[1:].strip()

    def close(self):
        try:
            self.send("quit", tolerate=True)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()


class Exchange:
    """The two files in Vantel's working directory."""

    def __init__(self, directory, timeout):
        self.inmoves = os.path.join(directory, "inmoves.txt")
        self.outmoves = os.path.join(directory, "outmoves.txt")
        self.timeout = timeout

    def wait_until(self, condition, what):
        deadline = time.monotonic() + self.timeout
        while not condition():
            if time.monotonic() > deadline:
                raise RuntimeError("gave up waiting for %s after %d s" % (what, self.timeout))
            time.sleep(0.02)

    def send(self, text):
        """Writes our message once Vantel has taken the previous one; whole,
        through a renamed temporary file."""
        self.wait_until(lambda: not os.path.exists(self.inmoves), "Vantel to read inmoves.txt")
        temporary = self.inmoves + ".bridge"
        with open(temporary, "w") as f:
            f.write(text + "\n")
        os.replace(temporary, self.inmoves)

    def receive(self):
        self.wait_until(lambda: os.path.exists(self.outmoves), "Vantel's move in outmoves.txt")
        # Vantel writes whole files, but another writer may not: a moment
        # for it to finish.
        time.sleep(0.01)
        with open(self.outmoves) as f:
            text = f.read().strip()
        os.remove(self.outmoves)
        return text


def resolve_engine(command):
    parts = shlex.split(command)
    if parts and parts[0] == "gtp-rhino" and not shutil.which("gtp-rhino") and \
            os.path.exists("/usr/games/gtp-rhino"):
        parts[0] = "/usr/games/gtp-rhino"
    return " ".join(shlex.quote(p) for p in parts)


def tell_pass(engine, colour):
    # Engines differ: some want the pass played, some pass on their own.
    engine.send("play %s pass" % COLOUR_NAMES[colour], tolerate=True)


def resync(engine, history):
    """Replays the game into the engine from the start."""
    engine.send("clear_board")
    for colour, move in history:
        if move is None:
            tell_pass(engine, colour)
        else:
            engine.send("play %s %s" % (COLOUR_NAMES[colour], name(move)))


def play_game(engine, exchange, peer, out):
    """One game with the engine playing `peer`; returns the final board."""
    board = Board()
    history = []
    engine.send("clear_board")
    vantel = 3 - peer
    while not board.over():
        side = board.side
        if side == peer:
            answer = engine.send("genmove %s" % COLOUR_NAMES[peer])
            move = parse_square(answer or "")
            legal = board.legal(peer)
            if move not in legal:
                # Vantel must only ever get legal moves: play the first legal
                # one and bring the engine back in line.
                out.write("bridge: the engine answered %r; playing %s instead\n" %
                          (answer, name(legal[0])))
                move = legal[0]
                history.append((peer, move))
                board.play(move)
                resync(engine, history)
            else:
                history.append((peer, move))
                board.play(move)
            exchange.send(name(move))
            if not board.over() and board.side == peer:
                # Vantel has no move: it answers with "pass".
                text = exchange.receive()
                if text[:1] != "p":
                    raise RuntimeError("expected Vantel to pass, got %r" % text)
                history.append((vantel, None))
                tell_pass(engine, vantel)
        else:
            text = exchange.receive()
            move = parse_square(text[:2])
            if move is None or move not in board.legal(vantel):
                raise RuntimeError("Vantel sent %r, not a legal move here" % text)
            history.append((vantel, move))
            board.play(move)
            engine.send("play %s %s" % (COLOUR_NAMES[vantel], name(move)))
            if not board.over() and board.side == vantel:
                # The engine has no move: tell Vantel.
                history.append((peer, None))
                tell_pass(engine, peer)
                exchange.send("pass")
    return board


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--dir", required=True, help="Vantel's working directory")
    ap.add_argument("--engine", required=True, help="command line of the GTP engine")
    ap.add_argument("--games", type=int, default=2, help="games to play (default 2)")
    ap.add_argument("--first", choices=["black", "white"], default="black",
                    help="the engine's colour in the first game (default black)")
    ap.add_argument("--timeout", type=int, default=600,
                    help="seconds to wait for Vantel before giving up (default 600)")
    ap.add_argument("--log", help="write the GTP dialogue to this file")
    args = ap.parse_args()
    if args.games < 1:
        ap.error("--games must be at least 1")
    if not os.path.isdir(args.dir):
        ap.error("no directory %s" % args.dir)

    log = open(args.log, "w") if args.log else None
    exchange = Exchange(args.dir, args.timeout)
    peer = BLACK if args.first == "black" else WHITE
    wins = draws = losses = 0
    try:
        engine = GtpEngine(resolve_engine(args.engine), log)
    except OSError as e:
        print("fsgame_bridge: cannot start the engine: %s" % e, file=sys.stderr)
        return 1
    try:
        for game in range(1, args.games + 1):
            board = play_game(engine, exchange, peer, sys.stderr)
            vantel = 3 - peer
            v, e = board.count(vantel), board.count(peer)
            if v > e:
                wins += 1
                result = "win"
            elif v < e:
                losses += 1
                result = "loss"
            else:
                draws += 1
                result = "draw"
            print("game %d: Vantel %s %d - %d (%s)" % (game, COLOUR_NAMES[vantel], v, e, result),
                  flush=True)
            peer = 3 - peer
    except (RuntimeError, ValueError, OSError) as e:
        print("fsgame_bridge: %s" % e, file=sys.stderr)
        return 1
    finally:
        engine.close()
        if log:
            log.close()
    print("Vantel: %d wins, %d draws, %d losses" % (wins, draws, losses), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
