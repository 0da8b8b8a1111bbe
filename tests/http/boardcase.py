"""A test class that shares one real program whose TCP scoreboard sends to
a listener on loopback and whose printer is a private cupsd; each test
opens its meet afresh (meetcase.py)."""
from harness import HANG, HOST, LorvaneServer
from meetcase import MeetTestCase
from printservice import PrintService
from test_scoreboard import HEADER_SIZE, LINE_SIZE, Listener, event_pages


class BoardAndPrinterCase(MeetTestCase):
    BOARD_LINES = 2  # "ScoreBoard Lines": the lines of a board page

    @classmethod
    def setUpClass(cls):
        cls.listener = Listener()
        cls.cups = PrintService(['TestPDF'], default='TestPDF')
        cls.cups.start()
        cls.srv = LorvaneServer(env=cls.cups.environment(), settings={
            'Enable ScoreBoard': 'TRUE', 'ScoreBoard IP': HOST, 'ScoreBoard Port': str(cls.listener.port),
            'ScoreBoard Lines': str(cls.BOARD_LINES), 'ScoreBoard Page': '1', 'ScoreBoard Auto Resend': 'TRUE'})
        cls.srv.start()
        cls.count = 0

    @classmethod
    def tearDownClass(cls):
        try:
            super().tearDownClass()
        finally:
            cls.listener.close()
            cls.cups.stop()

    def board_lines(self, mark, header, pages=1):
        """The line records of the first whole pages (as many as pages)
        after mark whose header begins with header, each cut into (place,
        name, team, mark, points)."""
        size = HEADER_SIZE + self.BOARD_LINES * LINE_SIZE

        def whole(got):
            return [p for p in event_pages(got, header) if len(p) >= size][:pages]
        self.assertTrue(self.listener.wait_for(mark, lambda got: len(whole(got)) == pages, HANG),
                        self.listener.since(mark)[-800:])
        lines = [page[HEADER_SIZE + i * LINE_SIZE:HEADER_SIZE + (i + 1) * LINE_SIZE]
                 for page in whole(self.listener.since(mark)) for i in range(self.BOARD_LINES)]
        return [(l[10:20].strip(), l[25:65].strip(), l[65:85].strip(), l[105:135].strip(), l[135:150].strip())
                for l in lines]

    def assert_in_order(self, text, pieces):
        """Each of pieces is found in text, each after the one before."""
        at = 0
        for piece in pieces:
            found = text.find(piece, at)
            self.assertGreaterEqual(found, 0, '%r not after %d in %s' % (piece, at, text))
            at = found + len(piece)
