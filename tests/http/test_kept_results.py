"""Pages that read kept derived values (a round's scoring, its results
table) show every change at once: after a result is entered the next
answer, asked with a new argument, carries it, and the same answer comes
back while nothing changes."""
import os
import shutil
import threading
import unittest

from harness import LorvaneServer, fixture_path


class KeptResultsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = LorvaneServer(settings={'Auto Share': 'FALSE'})
        cls.srv.start()
        folder = cls.srv.meet_dir('tiny')
        os.makedirs(folder, exist_ok=True)
        shutil.copy(fixture_path('tiny-v12.lvm'), os.path.join(folder, 'MeetData.LVM'))
        assert 'Events.html' in cls.srv.open_meet('tiny').text

    @classmethod
    def tearDownClass(cls):
        cls.srv.stop()
        shutil.rmtree(cls.srv.dir, ignore_errors=True)

    def enter(self, times):
        body = 'eventid=2&roundid=0&fields=0&ids=[6,7,]&final=[%s,%s,]&dq=[f,f,]' % times
        self.assertEqual(self.srv.post('/enterresults.html', body.encode()).text, 'OK')

    def page(self, path, n):
        answer = self.srv.get('%s?n=%d' % (path, n))
        self.assertEqual(answer.status, 200)
        return answer.body

    def test_all_results_follow_each_change(self):
        n = 0
        # (times of athletes 6 and 7, marks shown, mark gone, who is placed first)
        for times, shown, gone, first in [(('11.60t', '11.49t'), (b'11.60', b'11.49'), b'12.07', b'Cy O&#39;Brien'),
                                          (('12.07t', '11.49t'), (b'12.07', b'11.49'), b'11.60', b'Cy O&#39;Brien'),
                                          (('11.30t', '11.95t'), (b'11.30', b'11.95'), b'11.49', b'Bo Smith')]:
            self.enter(times)
            n += 1
            page = self.page('/AllResults.html', n)
            n += 1
            self.assertEqual(self.page('/AllResults.html', n), page)  # nothing changed in between
            for mark in shown:
                self.assertIn(mark, page)
            self.assertNotIn(gone, page)
            self.assertIn(b'1.&nbsp;</td><td class="athlete">&nbsp;</td><td class="athlete">&nbsp;' + first, page)
            # The round's table is the one its own results page shows.
            table = self.srv.get('/ViewNormalResults.html?eventid=2&roundid=0').body
            table = table[table.index(b'<head>\n<title>'):]
            table = table[:table.index(b'</table>\n</body>\n') + len(b'</table>\n</body>\n')]
            self.assertIn(table, page)

    def test_pages_side_by_side_while_results_change(self):
        """Readers in shared holds and result entries at once: every answer
        whole, and the last change shown once they are done."""
        pages = ['/AllResults.html', '/AthleteList.html', '/EventList.json', '/ViewTeamResults.html',
                 '/ScoreboardStuff.html']
        failures = []

        def read(k):
            for i in range(12):
                path = '%s?side=%d-%d' % (pages[(k + i) % len(pages)], k, i)
                answer = self.srv.get(path)
                if answer.status != 200 or not answer.complete:
                    failures.append((path, answer.status_line))

        readers = [threading.Thread(target=read, args=(k,)) for k in range(6)]
        for t in readers:
            t.start()
        for i in range(6):
            self.enter(('11.%02dt' % (10 + i), '11.%02dt' % (40 + i)))
        for t in readers:
            t.join()
        self.assertEqual(failures, [])
        page = self.page('/AllResults.html', 1000)
        self.assertIn(b'11.15', page)
        self.assertIn(b'11.45', page)
        self.assertNotIn(b'11.44', page)


if __name__ == '__main__':
    unittest.main()
