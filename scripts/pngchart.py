"""The balance report's chart, drawn with matplotlib (python3-matplotlib): panels
stacked vertically, each showing one value per level as grouped bars, one colour per
series, the value written above each bar. The picture is width x height pixels."""
import matplotlib

matplotlib.use("Agg")  # no display: the chart is only written to a file
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import FuncFormatter, MaxNLocator  # noqa: E402

SERIES_COLOURS = ["#ea7828", "#3c82dc", "#5aaa5a", "#b450a0"]
DPI = 100


class Chart:
    def __init__(self, width, height, title):
        self.w, self.h, self.title = width, height, title
        self.panels = []

    def add_panel(self, name, levels, series, values, top, fmt):
        """values[series][level] -> number; `top` is the axis' full height; `fmt` writes a value."""
        self.panels.append((name, levels, series, values, top, fmt))

    def plot(self, levels, series, values):  # one panel: win rate
        self.add_panel("win rate", levels, series, values, 1.0, lambda v: f"{v * 100:.0f}%")

    def save(self, path):
        n = max(len(self.panels), 1)
        fig, axes = plt.subplots(n, 1, figsize=(self.w / DPI, self.h / DPI), dpi=DPI, squeeze=False)
        fig.suptitle(self.title, fontsize=15, fontweight="bold")
        for ax, (name, levels, series, values, top, fmt) in zip(axes[:, 0], self.panels):
            width = 0.7 / max(len(series), 1)
            for si, s in enumerate(series):
                xs, hs = [], []
                for li, lv in enumerate(levels):
                    v = values.get(s, {}).get(lv)
                    if v is not None:
                        xs.append(li - 0.35 + width * (si + 0.5))
                        hs.append(v)
                bars = ax.bar(xs, [min(v, top) if top > 0 else 0 for v in hs], width * 0.95,
                              color=SERIES_COLOURS[si % len(SERIES_COLOURS)], label=s)
                ax.bar_label(bars, labels=[fmt(v) for v in hs], padding=2, fontsize=9)
            ax.set_title(name, loc="left", fontsize=12)
            ax.set_xticks(range(len(levels)), [str(lv) for lv in levels], fontsize=11)
            ax.set_xlabel("level", fontsize=11)
            ax.set_xlim(-0.5, len(levels) - 0.5)
            ax.set_ylim(0, top * 1.15 if top > 0 else 1)  # room for the value above a full bar
            ax.yaxis.set_major_locator(MaxNLocator(5))
            ax.yaxis.set_major_formatter(FuncFormatter(lambda v, _pos, fmt=fmt: fmt(v)))
            ax.tick_params(axis="y", labelsize=10)
            ax.grid(axis="y", color="#dddddd")
            ax.set_axisbelow(True)
            ax.spines[["top", "right"]].set_visible(False)
        # The legend beside the title, where no bar can run under it.
        handles, labels = axes[0, 0].get_legend_handles_labels()
        if handles:
            fig.legend(handles, [f"loadout: {lb}" for lb in labels], loc="upper right",
                       ncol=len(labels), fontsize=10, frameon=False, bbox_to_anchor=(0.99, 0.955))
        fig.tight_layout(rect=(0, 0, 1, 0.95))
        fig.savefig(path, dpi=DPI)
        plt.close(fig)
