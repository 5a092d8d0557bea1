#!/usr/bin/python3
"""Parses message files with Python's email package and prints, as JSON,
what the tests compare: decoded headers, defects, text bodies and the bytes
of each attachment (base64)."""
import base64
import json
import sys
from email import policy
from email.parser import BytesParser

HEADERS = ["From", "To", "Cc", "Bcc", "Subject", "Date", "Message-ID", "X-Unsent", "MIME-Version"]


def describe(path):
    raw = open(path, "rb").read()
    msg = BytesParser(policy=policy.default).parsebytes(raw)
    out = {"headers": {}, "defects": [], "parts": [], "content_type": msg.get_content_type(),
           "header_counts": {}}
    for h in HEADERS:
        out["header_counts"][h] = len(msg.get_all(h, []))
        if msg[h] is not None:
            out["headers"][h] = str(msg[h])
    for part in msg.walk():
        out["defects"] += [type(d).__name__ for d in part.defects]
        if part.is_multipart():
            out["parts"].append({"type": part.get_content_type()})
            continue
        entry = {"type": part.get_content_type(), "charset": part.get_content_charset()}
        if part.get_filename() is not None or part.get_content_disposition() == "attachment":
            entry["filename"] = part.get_filename()
            entry["data"] = base64.b64encode(part.get_payload(decode=True) or b"").decode()
        else:
            entry["text"] = part.get_content()
        out["parts"].append(entry)
    return out


print(json.dumps([describe(p) for p in sys.argv[1:]]))
