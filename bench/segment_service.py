"""A loopback question service for bench/segment.sh, bench/dedupe.sh and bench/batch.sh.

Serves one search page for every /search request and a small question page for every /question/N.html.
Writes its port to the file given as the first argument once it listens.

  segment_service.py PORT_FILE highlight N # N bytes of GBK page, 10,000 fragments a MB, 3,000 distinct
  segment_service.py PORT_FILE keywords    # a search page with 200 question links
  segment_service.py PORT_FILE batch       # each search page after 20 ms, highlighting its own question
  segment_service.py PORT_FILE dedupe N    # N bytes of distinct same-prefix fragments, <em>w0000001</em> on
"""
import http.server
import random
import sys
import time
import urllib.parse

FRAGMENTS_PER_MB = 10_000
DISTINCT_PER_MB = 3_000
LINKS = 200


def gbk_character(rng):
    # The common hanzi block of GB2312, so that every pair is a valid GBK character.
    return bytes([rng.randint(0xB0, 0xD6), rng.randint(0xA1, 0xFE)])


def highlight_page(page_bytes):
    rng = random.Random(936)
    fragments = FRAGMENTS_PER_MB * page_bytes // 1_000_000
    distinct = DISTINCT_PER_MB * page_bytes // 1_000_000
    words = set()
    while len(words) < distinct:
        words.add(b"".join(gbk_character(rng) for _ in range(rng.randint(2, 4))))
    words = sorted(words)
    order = words + [rng.choice(words) for _ in range(fragments - distinct)]
    rng.shuffle(order)
    # Markup and filler around each fragment bring the page to about page_bytes.
    filler_characters = max(0, (page_bytes // fragments - 24) // 2)
    half = filler_characters // 2 * 2
    lines = []
    for word in order:
        filler = b"".join(gbk_character(rng) for _ in range(filler_characters))
        lines.append(b"<p>" + filler[:half] + b"<em>" + word + b"</em>" + filler[half:] + b"</p>\n")
    return b"<html><body>\n" + b"".join(lines) + b"</body></html>\n"


def dedupe_page(size):
    # Sixteen fragments a line, every one new and sharing its first bytes with all the others.
    lines = []
    total = 0
    number = 0
    while total < size:
        line = b" ".join(b"<em>w%07d</em>" % (number + i) for i in range(1, 17)) + b"\n"
        number += 16
        lines.append(line)
        total += len(line)
    return b"".join(lines)


def keyword_pages(port):
    links = b"".join(
        b'<dt class="result-title">  <a href="http://127.0.0.1:%d/question/%d.html" \n target="_blank">q</a></dt>\n'
        % (port, i)
        for i in range(LINKS)
    )
    search = b"<html><body>\n" + links + b"</body></html>\n"
    return search


def question_page(number):
    keywords = b"word%d,shared,k%d" % (number, number % 17)
    return (
        b'<html><head><title>q</title> <meta name="keywords" content="' + keywords
        + b'"/><meta name="description" content="d"></head><body>' + b"x" * 20_000 + b"</body></html>"
    )


BATCH_DELAY_SECONDS = 0.020
BATCH_FILLER = ("<p>" + "\u641c\u7d22\u7ed3\u679c" * 40 + "</p>\n").encode("gbk")  # about 1 KB a paragraph


def batch_page(path):
    # After 20 ms, as a nearby server would: a small page that highlights the question and pieces of it.
    time.sleep(BATCH_DELAY_SECONDS)
    word = urllib.parse.unquote_to_bytes(urllib.parse.urlsplit(path).query.rsplit("word=", 1)[-1])
    parts = [word, word[:4], word[-4:], word]
    highlights = b"".join(BATCH_FILLER + b"<em>" + part + b"</em>\n" for part in parts) * 5
    return b"<html><body>\n" + highlights + b"</body></html>\n"


class Handler(http.server.BaseHTTPRequestHandler):
    search_page = b""
    batch = False

    def do_GET(self):
        if self.path.startswith("/search?"):
            body = batch_page(self.path) if Handler.batch else Handler.search_page
        elif self.path.startswith("/question/"):
            body = question_page(int(self.path.split("/")[-1].split(".")[0]))
        else:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=gbk")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    port_file, mode = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    if mode == "highlight":
        Handler.search_page = highlight_page(int(sys.argv[3]))
    elif mode == "dedupe":
        Handler.search_page = dedupe_page(int(sys.argv[3]))
    elif mode == "batch":
        Handler.batch = True
    else:
        Handler.search_page = keyword_pages(port)
    with open(port_file, "w") as out:
        out.write(str(port))
    server.serve_forever()


if __name__ == "__main__":
    main()
