"""The timing link as the timing system sees it: after a meet is opened its
Lynx folders and event files are there, whole and with CR LF line ends, and
the meet folder is shared through `net` with the folder as one argument."""
import os
import unittest

from harness import LorvaneServer, fixture_path, wait_until


def server_with_net_stub(settings=None):
    """A server not yet started, with a stand-in `net` first on its PATH;
    returns it and the stand-in's log: one line per call, each argument
    followed by '|'."""
    srv = LorvaneServer(settings=settings, autostart=False)
    log = os.path.join(srv.dir, 'net.log')
    stub = os.path.join(srv.bin_dir, 'net')
    with open(stub, 'w') as f:
        f.write('#!/bin/sh\nfor a in "$@"; do printf "%%s|" "$a"; done >> %s\necho >> %s\n' % (log, log))
    os.chmod(stub, 0o755)
    return srv, log


class LynxFolderTest(unittest.TestCase):
    def start_with_net_stub(self, settings=None):
        return server_with_net_stub(settings)

    def test_opening_makes_folders_files_and_share(self):
        srv, log = self.start_with_net_stub()
        with srv:
            srv.start()
            folder = srv.add_meet('Harbor & Hills Meet', fixture_path('tiny-v12.lvm'))
            srv.open_meet('Harbor & Hills Meet')
            lynx = os.path.join(folder, 'Lynx')
            running = os.path.join(lynx, 'Running Events')
            files = [os.path.join(running, n) for n in ('lynx.evt', 'lynx.sch', 'lynx.ppl')]
            files.append(os.path.join(lynx, 'Field Events', 'lynx.evt'))
            self.assertTrue(wait_until(lambda: all(os.path.exists(p) for p in files)))
            for sub in ('Primary Camera', 'Backup Camera', 'Running Events', 'Field Events'):
                self.assertTrue(os.path.isdir(os.path.join(lynx, sub)), sub)
            for path in files:
                with open(path, 'rb') as f:
                    data = f.read()
                for line in data.split(b'\r\n')[:-1]:
                    self.assertNotIn(b'\n', line, path)
                    self.assertNotIn(b'\r', line, path)
                self.assertTrue(data == b'' or data.endswith(b'\r\n'), path)
            for root, _dirs, names in os.walk(folder):
                self.assertEqual([n for n in names if n.endswith('.tmp')], [], root)
            # The share runs beside the files' first build.
            def calls():
                if not os.path.exists(log):
                    return []
                with open(log) as f:
                    return f.read().splitlines()
            self.assertTrue(wait_until(lambda: len(calls()) >= 2))
            calls = calls()
            self.assertEqual(calls[0], 'usershare|delete|LynxData|')
            self.assertEqual(calls[1], 'usershare|add|LynxData|%s|Lorvane Track and Field FinishLynx Shar DIR|'
                                       'Everyone:F|guest_ok=y|' % folder)

    def test_no_share_when_auto_share_is_off(self):
        srv, log = self.start_with_net_stub({'Auto Share': 'FALSE'})
        with srv:
            srv.start()
            folder = srv.add_meet('M', fixture_path('tiny-v12.lvm'))
            srv.open_meet('M')
            self.assertTrue(wait_until(
                lambda: os.path.exists(os.path.join(folder, 'Lynx', 'Running Events', 'lynx.sch'))))
            self.assertFalse(os.path.exists(log))


if __name__ == '__main__':
    unittest.main()
