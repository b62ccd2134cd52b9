"""What a user who knows Python would run instead of the batch window: openpyxl (Debian's) reading a
workbook's second column in read-only mode, or writing rows of a title and its status in write-only mode.
Prints the seconds taken and the peak resident memory in MB."""
import resource
import sys
import time

import openpyxl


def read(path):
    book = openpyxl.load_workbook(path, read_only=True)
    titles = [row[1] for row in book.worksheets[0].iter_rows(values_only=True) if len(row) > 1 and row[1]]
    book.close()
    return len(titles)


def write(path, count):
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("标题")
    sheet.append(["标题", "分词结果", "切分", "状态", "方式"])
    for n in range(1, count + 1):
        sheet.append([f"减肥食谱第{n}种做法", None, None, "等待", None])
    book.save(path)
    return count


start = time.monotonic()
done = read(sys.argv[2]) if sys.argv[1] == "read" else write(sys.argv[2], int(sys.argv[3]))
seconds = time.monotonic() - start
print(f"{seconds:.3f} {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024} {done}")
