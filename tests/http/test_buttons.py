# runs-against: webharness
"""Generated button images over HTTP: the BMP answer, its geometry and
shading, the file served once and deleted, a missing Tmp folder, and stored
button files that stay."""
import glob
import os
import struct
import threading
import unittest

from harness import WebHarness


class Bmp:
    """A 24-bit BMP file's geometry and pixels (x, y from the top left)."""

    def __init__(self, data):
        self.data = data
        self.magic = data[:2]
        self.offset = struct.unpack_from('<I', data, 10)[0]
        self.width, self.height = struct.unpack_from('<ii', data, 18)
        self.bpp = struct.unpack_from('<H', data, 28)[0]
        self.stride = (self.width * 3 + 3) & ~3

    def pixel(self, x, y):
        row = self.height - 1 - y  # stored bottom-up
        at = self.offset + row * self.stride + 3 * x
        b, g, r = self.data[at:at + 3]
        return (r, g, b)


class ButtonImageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = WebHarness(files={'Tmp/.keep': b'', 'Images/OkButton.bmp': b'BM' + bytes(60)})
        cls.srv.start()

    @classmethod
    def tearDownClass(cls):
        cls.srv.stop()

    def tmp_buttons(self):
        return glob.glob(os.path.join(self.srv.root, 'Tmp', 'button*.bmp'))

    def test_button_image_geometry_shading_and_cleanup(self):
        r = self.srv.get('/Button.bmp?text=Go&facecolor=000000')
        self.assertEqual(r.headers['content-type'], 'image/bmp')
        self.assertEqual(r.headers['cache-control'], 'max-age=86400')
        bmp = Bmp(r.body)
        self.assertEqual(bmp.magic, b'BM')
        self.assertEqual(bmp.bpp, 24)
        self.assertEqual(bmp.height, 19)
        self.assertGreater(bmp.width, 20)
        self.assertEqual(len(r.body), bmp.offset + bmp.stride * bmp.height)
        self.assertEqual(bmp.pixel(0, 0), (255, 255, 255))
        v = int((0 - 255) / 255.0 * 153 + 255)
        self.assertEqual(v, 102)
        self.assertEqual(bmp.pixel(1, 9), (v, v, v))
        self.assertEqual(self.tmp_buttons(), [])

    def test_button_without_arguments_and_with_colours(self):
        plain = Bmp(self.srv.get('/Button.bmp').body)
        self.assertEqual((plain.width, plain.height), (20, 19))
        # The default grey face, row 9: 0x96 lightened by k = 153.
        grey = int((0x96 - 255) / 255.0 * 153 + 255)
        self.assertEqual(plain.pixel(10, 9), (grey, grey, grey))
        red = Bmp(self.srv.get('/ButtonRed.bmp?facecolor=ff0000&backcolor=00ff00').body)
        self.assertEqual(red.pixel(0, 0), (0, 255, 0))
        for y in range(red.height):
            self.assertEqual(red.pixel(10, y)[0], 255)
        self.assertGreater(red.pixel(10, 0)[1], red.pixel(10, 9)[1])
        self.assertEqual(self.tmp_buttons(), [])

    def test_button_without_tmp_folder_redirects(self):
        tmp = os.path.join(self.srv.root, 'Tmp')
        moved = tmp + '.away'
        os.rename(tmp, moved)
        try:
            r = self.srv.get('/Button.bmp?text=Go')
        finally:
            os.rename(moved, tmp)
        self.assertIn('url=/error.html?error=Unable+to+create+button.', r.text)
        self.assertEqual(self.srv.get('/Button.bmp?text=Go').headers['content-type'], 'image/bmp')

    def test_a_stored_button_file_is_served_and_kept(self):
        path = os.path.join(self.srv.root, 'Images', 'OkButton.bmp')
        for _ in range(2):
            r = self.srv.get('/Images/OkButton.bmp')
            self.assertEqual(r.headers['content-type'], 'image/bmp')
            self.assertEqual(r.body, b'BM' + bytes(60))
        self.assertTrue(os.path.exists(path))

    def test_any_case_and_concurrent_requests(self):
        results = []

        def fetch(i):
            results.append(self.srv.get('/button%d.BMP?text=Heat+%d' % (i, i)))

        threads = [threading.Thread(target=fetch, args=(i,)) for i in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(30)
        self.assertEqual(len(results), 8)
        for r in results:
            self.assertEqual(r.body[:2], b'BM')
            self.assertEqual(Bmp(r.body).height, 19)
        self.assertEqual(self.tmp_buttons(), [])
