"""A loopback question service for bench/batch.sh: every search request is answered after 20 ms, as a
nearby server would, with a small page that highlights the question and a few pieces of it.

  batch_service.py PORT_FILE
"""
import http.server
import sys
import time
import urllib.parse

DELAY_SECONDS = 0.020
FILLER = ("<p>" + "\u641c\u7d22\u7ed3\u679c" * 40 + "</p>\n").encode("gbk")  # about 1 KB a paragraph


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        time.sleep(DELAY_SECONDS)
        query = urllib.parse.urlsplit(self.path).query
        word = urllib.parse.unquote_to_bytes(query.rsplit("word=", 1)[-1])
        parts = [word, word[:4], word[-4:], word]
        body = b"<html><body>\n" + b"".join(FILLER + b"<em>" + part + b"</em>\n" for part in parts) * 5
        body += b"</body></html>\n"
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=gbk")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(sys.argv[1], "w") as port_file:
        port_file.write(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
