"""The scripted sessions of tools/replay_compare.py, in every mode. A Run
with a text is fed as a whole file; one with steps through a pipe: each
step (text, pattern) sends its text, then waits until the engine's output
matches its pattern (None: no wait). Console and old-dialect searches have
no depth limit and stop at the poll that sees the next input, so those
sessions are fed whole; protocol 2 and UCI searches run to a fixed depth,
and a search without one has what stops it in the same step's text."""

MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"
MATED_IN_ONE = "6k1/8/6K1/8/8/8/8/7R b - - 0 1"
MATE_IN_TWO = "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
PROMOTION = "8/P6k/8/8/8/8/6Kp/8 w - - 0 1"
STALEMATE = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"
EP = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"
# Searched in protocol 2 and in UCI: mates either way, castling, promotions, en passant.
SEARCHED = (MATE_IN_ONE, MATED_IN_ONE, MATE_IN_TWO, KIWIPETE, PROMOTION, EP)
SQUARES = [file + rank for rank in "12345678" for file in "abcdefgh"]


def lines(*words):
    return "\n".join(words) + "\n"


def sessions(Run, Session, repository_file):
    games = repository_file("tests/parity/games.txt") * 3
    positions = {
        "start": b"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w\n",
        "kiwipete": b"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w\n",
        "mate": b"6k1/5ppp/8/8/8/8/8/R5K1 w\n",
        "stalemate": b"7k/5Q2/6K1/8/8/8/8/8 b\n",
        "promotion": b"8/P6k/8/8/8/8/6Kp/8 b\n",
        "garbage": b"this is no position\n",
        "short": b"8/8/8 w\n",
    }
    book_files = {"games.txt": games}
    all_files = dict(book_files, **positions)

    def console(name, text, args=(), files=None):
        return Session("console-" + name, [Run(args, lines(*text))], files or all_files)

    def old_dialect(name, text, args=(), files=None):
        return Session("xboard-" + name, [Run(args, lines("xboard", *text))], files or all_files)

    def protocol2(name, steps, args=(), files=None):
        return Session("protocol2-" + name, [Run(["-x"] + list(args), steps=steps)], files or all_files)

    def uci(name, steps, args=(), files=None):
        return Session("uci-" + name, [Run(args, steps=[("uci\n", "^uciok")] + steps)], files or all_files)

    def with_book(name, runs, files=None):
        """A book built first, then the runs with it present at start-up."""
        build = Run([], lines("createbook games.txt", "quit"))
        return Session(name, [build] + runs, files or all_files)

    result = [
        # ------------------------------------------------------------ console
        console("game", ["e2e4", "d2d4", "board", "eval", "undo", "remove", "board", "level 40 5 0",
                         "time 30000", "otim 30000", "g1f3", "force", "e7e5", "f1c4", "b8c6", "go",
                         "remove", "undo", "undo", "board", "eval", "new", "e2e4", "quit"]),
        console("force-and-castling", ["force", "e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6",
                                       "b5a4", "g8f6", "e1g1", "f8e7", "f1e1", "b7b5", "a4b3", "e8g8",
                                       "board", "eval", "undo", "undo", "undo", "board", "go"]),
        console("promotion-and-en-passant", ["force", "e2e4", "d7d5", "e4e5", "f7f5", "e5f6",
                                             "g7f6", "loadpos promotion", "board", "a7a8q", "h2h1n",
                                             "board", "eval", "new", "force", "e2e4", "a7a6", "e4e5",
                                             "d7d5", "e5d6", "board", "go"]),
        console("edit", ["edit", "#", "Ke1", "Ra1", "Rh1", "Pe2", "Pd5", "c", "Ke8", "Pd7", "Rh8", "xd5",
                         "Qz9", "Ki1", ".", "board", "eval", "white", "go", "edit", "c", "Ph7", ".",
                         "black", "go", "board"]),
        console("loadpos", ["loadpos kiwipete", "board", "eval", "go", "loadpos mate", "go", "loadpos stalemate",
                            "go", "loadpos garbage", "board", "loadpos short", "loadpos missing", "board",
                            "loadpos start", "eval"]),
        console("analysis", ["analyze", ".", "e2e4", ".", "e7e5", "undo", ".", "edit", "#", "Ke1", "c", "Ke8",
                             "Qd8", ".", ".", "exit", "board", "analyze", "new", ".", "exit", "e2e4"]),
        console("bad-input", ["e2e9", "e7e5", "zz", "e1e8", "level", "x", "y", "z", "time", "abc",
                              "otim", "-5", "rating", "1", "z", "name", "Someone", "protover", "x",
                              "x" * 300, "e2e4", "e8e7", "undo", "undo", "undo", "remove", "remove",
                              "go", "quit", "e2e4"]),
        console("mate-and-draws", ["force", "f2f3", "e7e5", "g2g4", "d8h4", "board", "go", "new", "force",
                                   "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "go"]),
        console("options-folders", ["e2e4", "createbook games.txt", "d2d4", "quit"],
                args=["-b", "books", "-l", "logs", "-h", "1"],
                files=dict(all_files, **{"books/.keep": b"", "logs/.keep": b""})),
        console("no-logs", ["e2e4", "go", "quit"], args=["-n"]),
        with_book("console-book", [
            Run([], lines("e2e4", "d2d4", "new", "go", "board", "createbook games.txt", "new", "e2e4",
                          "quit")),
            Run([], lines("go", "quit")),
        ]),
        Session("console-bad-book-keys", [Run([], lines("e2e4", "quit"))],
                dict(all_files, **{"bookc.bin": b"\x01" * 100})),

        # ------------------------------------------------------------ old xboard dialect
        old_dialect("game", ["protover 2", "new", "random", "level 40 5 0", "post", "hard", "time 30000",
                             "otim 30000", "e2e4", "time 29900", "otim 29800", "d2d4", "computer",
                             "name Someone", "rating 2100 1900", "g1f3", "force", "undo", "remove",
                             "result 1-0 {White mates}", "new", "white", "go", "nopost", "e7e5",
                             "nowhisper", "d7d5", "dowhisper", "easy", "b8c6", "quit"]),
        old_dialect("edit-and-analysis", ["new", "force", "edit", "#", "Ke1", "Pe2", "c", "Ke8", "Pe7",
                                          ".", "board", "go", "analyze", ".", "e2e4", ".", "undo",
                                          "exit", "edit", "c", "Kh1", ".", "go"]),
        old_dialect("bad-input", ["protover", "2", "e2e5", "level 40 x 0", "time", "otim", "usermove",
                                  "setboard", "ping 1", "e7e5", "e2e4", "e2e4", "quit"]),
        with_book("xboard-book", [
            Run([], lines("xboard", "new", "post", "e2e4", "d2d4", "new", "white", "go", "quit")),
        ]),

        # ------------------------------------------------------------ protocol 2
        protocol2("game", [
            ("xboard\nprotover 2\n", "^feature done=1"),
            ("new\nsd 4\npost\nlevel 40 5 0\ntime 30000\notim 30000\nusermove e2e4\n", "^move "),
            ("usermove g1f3\n", "^move "),
            ("ping 1\n", "^pong 1"),
            ("hint\nbk\nundo\nremove\nping 2\n", "^pong 2"),
            ("go\n", "^move "),
            ("force\nusermove a7a6\nusermove h2h3\n?\nping 3\n", "^pong 3"),
            ("result 1/2-1/2 {agreed}\nnew\nsd 3\nusermove d2d4\nping 4\n", "^pong 4"),
            ("white\ngo\n", "^move "),
            ("computer\nname Someone\nrating 2000 1900\nrandom\nics -\nvariant normal\nvariant suicide\n"
             "cores 4\neasy\nhard\nnopost\naccepted ping\nrejected san\ndraw\nping 5\n", "^pong 5"),
            ("quit\n", None),
        ]),
        protocol2("ping-during-search", [
            ("xboard\nprotover 2\nnew\nsd 5\npost\n", "^feature done=1"),
            ("usermove e2e4\nping 1\n", "^pong 1"),
            ("usermove d2d4\nsd 2\n.\nping 2\n", "^pong 2"),
        ]),
        protocol2("setboard-and-mates", [
            ("xboard\nprotover 2\nnew\nforce\npost\nsd 4\n", "^feature done=1"),
        ] + [("setboard %s\ngo\n" % fen, "^move ") for fen in SEARCHED] + [
            ("setboard " + STALEMATE + "\ngo\nping 1\n", "^pong 1"),
            ("setboard 8/8/8/8/8/8/8/8 w - - 0 1\ngo\nusermove e2e4\nsetboard nonsense\n"
             "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0\nping 2\n", "^pong 2"),
            ("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 99 80\ngo\n", "^move "),
        ]),
        protocol2("edit-and-options", [
            ("xboard\nprotover 2\nnew\nforce\nsd 3\npost\n", "^feature done=1"),
            ("edit\n#\nKe1\nRa1\nc\nKe8\nPd7\n.\ngo\n", "^move "),
            ("memory 8\nmemory x\noption Game logs=0\nusermove e7e5\noption Book=0\noption Hash=1\n"
             "level 40 0:30 0\nlevel x\nst 30\nst x\nsd x\ntime x\notim 100\nping 1\n", "^pong 1"),
            ("option Game logs=1\nnew\nsd 2\nusermove e2e4\n", "^move "),
            ("foo\nusermove e9e4\nusermove e2e4\nundo\nundo\nundo\nremove\nping 2\n", "^pong 2"),
        ]),
        Session("protocol2-analysis", [Run(["-x"], lines(
            "xboard", "protover 2", "new", "post", "analyze", ".", "usermove e2e4", ".", "undo", ".",
            "setboard " + MATE_IN_ONE, ".", "new", ".", "usermove e2e4", "exit", "bk", "hint", "sd 2", "go",
            "quit"))], all_files),
        Session("protocol2-move-now", [Run(["-x"], lines(
            "xboard", "protover 2", "new", "sd 4", "post", "usermove e2e4", "?", "usermove d2d4", "ping 1",
            "usermove g1f3", "force", "quit"))], all_files),
        with_book("protocol2-book", [
            Run(["-x"], steps=[
                ("xboard\nprotover 2\nnew\npost\nsd 3\nbk\n", "^feature done=1"),
                ("usermove e2e4\n", "^move "),
                ("bk\nnew\nsd 3\nwhite\ngo\n", "^move "),
                ("option Book=0\nnew\nsd 3\nusermove d2d4\n", "^move "),
            ]),
        ]),

        # ------------------------------------------------------------ UCI
        uci("game", [
            ("isready\n", "^readyok"),
            ("setoption name Hash value 8\nucinewgame\nposition startpos moves e2e4\ngo depth 5\n", "^bestmove"),
            ("position startpos moves e2e4 e7e5 g1f3\ngo depth 4\n", "^bestmove"),
        ] + [("position fen %s\ngo depth 5\n" % fen, "^bestmove") for fen in SEARCHED] + [
            ("position fen " + KIWIPETE + " moves e1g1\ngo nodes 3000\n", "^bestmove"),
            ("position fen " + MATE_IN_ONE + "\ngo mate 1\n", "^bestmove"),
            ("position fen " + STALEMATE + "\ngo depth 3\n", "^bestmove"),
            ("position startpos\ngo depth 3 searchmoves a2a3 b2b4 e2e5\n", "^bestmove"),
            ("setoption name Clear Hash\nucinewgame\nposition fen " + EP + " moves e5f6\ngo depth 4\n",
             "^bestmove"),
            ("quit\n", None),
        ]),
        uci("options-and-bad-input", [
            ("setoption name Hash value 0\nsetoption name hash value 99999\nsetoption name OwnBook value maybe\n"
             "setoption name Move Overhead value -5\nsetoption name Ponder value true\nsetoption name Nope\n"
             "setoption name Game Log value false\nposition fen nonsense\nposition startpos moves e2e4 e2e4\n"
             "position fen 8/8/8/8/8/8/8/8 w - - 0 1\nfoo bar\ngo depth x\nstop\nisready\n", "^readyok"),
            ("setoption name Game Log value true\nposition startpos moves e2e4 e7e5\ngo depth 3\n", "^bestmove"),
            ("quit\n", None),
        ]),
        Session("uci-searches-stopped-by-input", [Run([], lines(
            "uci", "position startpos", "go infinite", "isready", "stop", "go ponder depth 6", "ponderhit",
            "isready", "stop", "go wtime 100000 btime 100000 movestogo 30", "isready",
            "position startpos moves e2e4", "go wtime 100000 btime 100000 winc 1000 binc 1000",
            "ucinewgame", "go depth 4", "quit"))], all_files),
        # Which texts name a move: every pair of squares, with and without
        # a promotion letter, in positions with castling, en passant and
        # promotions; each refused text gets its own info string.
        Session("uci-move-texts", [Run(["-n"], lines("uci", *[
            "position fen %s moves %s%s%s" % (fen, a, b, suffix)
            for fen in (KIWIPETE, EP, "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1")
            for a in SQUARES for b in SQUARES for suffix in ("", "q", "n", "Q", "x")]))]),
        # The same for the book builder's coordinate moves: a game for every
        # pair of squares after openings with en passant, a check and castling.
        Session("console-createbook-move-texts", [Run(["-n"], lines("createbook texts.txt", "quit"))], {
            "texts.txt": "".join(
                "[\n%s %s%s%s\n" % (opening, a, b, suffix)
                for opening in ("", "e2e4 d7d5 e4e5 f7f5", "e2e4 f7f6 d1h5", "g1f3 g8f6 g2g3 g7g6 f1g2 f8g7")
                for a in SQUARES for b in SQUARES for suffix in ("", "q")).encode()}),
        with_book("uci-book", [
            Run([], steps=[
                ("uci\n", "^uciok"),
                ("position startpos\ngo depth 3\n", "^bestmove"),
                ("position startpos moves e2e4\ngo depth 3\n", "^bestmove"),
                ("setoption name OwnBook value false\nposition startpos\ngo depth 3\n", "^bestmove"),
            ]),
        ]),
    ]
    return result
