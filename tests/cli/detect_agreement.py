"""How far the subjects and tags of `--detect-mode fast` agree with those of
`--detect-mode full`: the figures that tests/cli/detect_modes_test.py holds
on the committed clip and bench/video/detect_bench.sh prints on the long
ones.

Boxes are the detected faces and bodies of the saved sessions' frame records
(an estimated body, person_isBodyExist 0, is no detection); a box is matched
by a box of the other mode in the same frame at an intersection over union of
at least one half. Tags are the result lines of replay or photos in order.
"""
import json

MATCH_OVERLAP = 0.5
BEST_FRAME_SLACK = 3


def _box(record):
    return (record.get("xmin", 0), record.get("ymin", 0), record.get("xmax", 0), record.get("ymax", 0))


def _overlap(a, b):
    w = min(a[2], b[2]) - max(a[0], b[0])
    h = min(a[3], b[3]) - max(a[1], b[1])
    both = w * h if w > 0 and h > 0 else 0
    either = (a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - both
    return both / either if both > 0 and either > 0 else 0.0


def session_frames(path):
    """Per frame line of a saved session: (boxes, person count)."""
    frames = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            event = json.loads(line)
            if "frame" not in event:
                continue
            objects = event["frame"].get("object", {})
            boxes = []
            for person in objects.get("person", []):
                if person.get("person_isFaceExist"):
                    boxes.append(_box(person["person_faceBox"]))
                if person.get("person_isBodyExist"):
                    boxes.append(_box(person["person_bodyBbox"]))
            frames.append((boxes, objects.get("personCnt", 0)))
    return frames


def result_lines(text):
    """The tag or photo result lines of a run's standard output, in order."""
    lines = [json.loads(line) for line in text.splitlines() if line.startswith("{")]
    return [line for line in lines if line.get("event") in ("tag", "photo")]


class Agreement:
    def __init__(self):
        self.full_boxes = self.full_matched = self.fast_boxes = self.fast_matched = 0
        self.frames = self.counts_equal = 0
        self.tags = self.best_known = self.best_near = self.scene_same = self.repeat_same = 0

    def add_frames(self, full, fast):
        assert len(full) == len(fast), f"{len(full)} full-mode frames against {len(fast)} fast-mode frames"
        for (a, count_a), (b, count_b) in zip(full, fast):
            self.frames += 1
            self.counts_equal += count_a == count_b
            self.full_boxes += len(a)
            self.full_matched += sum(any(_overlap(x, y) >= MATCH_OVERLAP for y in b) for x in a)
            self.fast_boxes += len(b)
            self.fast_matched += sum(any(_overlap(y, x) >= MATCH_OVERLAP for x in a) for y in b)

    def add_tags(self, full, fast):
        assert len(full) == len(fast), f"{len(full)} full-mode results against {len(fast)} fast-mode results"
        for a, b in zip(full, fast):
            self.tags += 1
            self.scene_same += a.get("clipScene") == b.get("clipScene")
            self.repeat_same += a.get("simResult") == b.get("simResult")
            if a.get("best") and b.get("best"):
                self.best_known += 1
                self.best_near += abs(a["best"]["frame"] - b["best"]["frame"]) <= BEST_FRAME_SLACK

    @staticmethod
    def _share(part, whole):
        return part / whole if whole else 1.0

    def figures(self):
        return {
            "full boxes matched by fast": self._share(self.full_matched, self.full_boxes),
            "fast boxes matched by full": self._share(self.fast_matched, self.fast_boxes),
            "frames with the same person count": self._share(self.counts_equal, self.frames),
            "best frame within 3 frames": self._share(self.best_near, self.best_known),
            "same clip scene": self._share(self.scene_same, self.tags),
            "same repeat flag": self._share(self.repeat_same, self.tags),
        }

    def report(self):
        counts = (f"{self.full_boxes} full-mode boxes, {self.fast_boxes} fast-mode boxes, {self.frames} frames, "
                  f"{self.tags} tag requests ({self.best_known} with a best frame)")
        return "\n".join([counts] + [f"{name}: {value:.3f}" for name, value in self.figures().items()])
